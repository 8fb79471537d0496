// SPDX-License-Identifier: MIT
// What the user's keys and drops become in the message queue: WM_KEYDOWN then WM_CHAR,
// and one WM_DROPFILES whose paths DragQueryFile hands out whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_env.h"

namespace {

// Feeds simulated keys and drops to a bound window and checks the messages that reach the queue.
// The fixture binds the kit and then drains the queue, so a test counts only what it causes.
// Reading also removes, so a second call reports only what came since the first; WM_PAINT is taken
// off too but left out of the result, so repaints do not upset the counts.
std::vector<MSG> queued() {
    std::vector<MSG> out;
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        if (msg.message != WM_PAINT) out.push_back(msg);
    return out;
}

class DropsAndKeys : public ::testing::Test {
protected:
    DropsAndKeys() : env(24) {
        window = env.bindKit();
        queued();
    }
    pwtest::Headless env;
    HWND window = 0;
};

TEST_F(DropsAndKeys, AKeyComesDownBeforeTheCharacterItTypes) {
    platform::userKey(window, VK_NEXT, true);
    // Key and character are separate inputs: the key arrives as '8' while the text typed is '*',
    // and neither is derived from the other.
    platform::userKey(window, '8', true);
    platform::userTyped(window, '*');
    const std::vector<MSG> got = queued();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, WM_KEYDOWN);
    EXPECT_EQ(got[0].wParam, VK_NEXT);
    EXPECT_EQ(got[1].wParam, '8');
    EXPECT_EQ(got[2].message, WM_CHAR);
    EXPECT_EQ(got[2].wParam, '*');
    EXPECT_EQ(got[2].hwnd, window);
}

TEST_F(DropsAndKeys, AWindowGetsDropsOnlyOnceItTakesThem) {
    platform::userDroppedFiles(window, {"/tmp/a.bmp"});
    EXPECT_TRUE(queued().empty()) << "a window that never called DragAcceptFiles";
    DragAcceptFiles(window, TRUE);
    EXPECT_TRUE(platform::windowTakesDrops(window));
    // The window takes drops at this point, so only the empty list can account for the empty
    // queue.
    platform::userDroppedFiles(window, {});
    EXPECT_TRUE(queued().empty()) << "a drop of nothing";
    DragAcceptFiles(window, FALSE);
    platform::userDroppedFiles(window, {"/tmp/a.bmp"});
    EXPECT_TRUE(queued().empty()) << "after DragAcceptFiles(FALSE)";
}

TEST_F(DropsAndKeys, DragQueryFileHandsOutEveryPathWholeOrNotAtAll) {
    DragAcceptFiles(window, TRUE);
    // The accented letter is two bytes in UTF-8, so the expected length is 22 bytes for 21
    // characters.
    const std::string accented = "/tmp/fr\xC3\xA9quence 30.fli";
    platform::userDroppedFiles(window, {"/tmp/a.bmp", accented});
    const std::vector<MSG> got = queued();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].message, WM_DROPFILES);
    const HDROP drop = got[0].wParam;
    // Index 0xFFFF asks for the number of files; a null buffer with a real index asks for the
    // path's length without its terminating zero.
    EXPECT_EQ(DragQueryFile(drop, 0xFFFF, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFile(drop, 1, nullptr, 0), accented.size());
    char path[64] = "unchanged";
    EXPECT_EQ(DragQueryFile(drop, 1, path, sizeof path), accented.size());
    EXPECT_EQ(std::string(path), accented);
    char small[8] = "kept";
    EXPECT_EQ(DragQueryFile(drop, 0, small, sizeof small), 0u) << "10 bytes and the end do not fit 8";
    EXPECT_STREQ(small, "kept");
    EXPECT_EQ(DragQueryFile(drop, 2, path, sizeof path), 0u) << "past the last file";
    // The handle answers queries only until this call, so every path must be read before it.
    DragFinish(drop);
    EXPECT_EQ(DragQueryFile(drop, 0xFFFF, nullptr, 0), 0u) << "the drop is gone";
}

}  // namespace
