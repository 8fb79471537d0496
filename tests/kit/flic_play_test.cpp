// SPDX-License-Identifier: MIT
// pwFlicPlay and pwKeyDown: passes, the Escape key, and flics that must not hang it.
#include <gtest/gtest.h>

#include "support/flic_env.h"

namespace {

using namespace pwtest::flic;

Bytes solidFrame(uint8_t value) { return frame({chunk(16, Bytes(8, value))}); }

class FlicPlay : public ::testing::Test {
protected:
    FlicPlay() : kit(4, 2) {
        pwtest::identityRemap();
        // Every paste records the frame it shows: the buffer's pixel (0, 0).
        kit.env.screen().onSurfaceChanged = [this](HWND) { pasted.push_back(kit.pixel(0, 0)); };
    }
    ~FlicPlay() override {
        kit.env.screen().onSurfaceChanged = nullptr;
        platform::HeadlessBackend& screen = kit.env.screen();
        screen.setKeyDown(VK_ESCAPE, false);
    }

    int16_t play(const Bytes& bytes, uint16_t passes, uint16_t flags = PW_NO_DELAY) {
        std::string path = kit.save("play.flc", bytes);
        int files = pwtest::openFileCount();
        int16_t result = pwFlicPlay(path.c_str(), passes, flags);
        EXPECT_EQ(pwtest::openFileCount(), files) << "a file was left open";
        return result;
    }

    Bytes threeFrames(uint16_t type = kFli) {
        return file(header(type, 3, 4, 2), {solidFrame(1), solidFrame(2), solidFrame(3)});
    }

    pwtest::FlicKit kit;
    std::vector<uint8_t> pasted;
};

using Shown = std::vector<uint8_t>;

TEST_F(FlicPlay, OnePassPastesEveryFrameOnce) {
    EXPECT_EQ(play(threeFrames(), 1), 0);
    EXPECT_EQ(pasted, (Shown{1, 2, 3}));
}

TEST_F(FlicPlay, FurtherPassesStartAtTheSecondChunk) {
    EXPECT_EQ(play(threeFrames(), 2), 0);
    EXPECT_EQ(pasted, (Shown{1, 2, 3, 2, 3}));
}

TEST_F(FlicPlay, AfterAPrefixChunkEveryPassStartsAtTheFirstFrame) {
    Bytes bytes = file(header(kFlc, 2, 4, 2), {prefix(Bytes(10, 0)), solidFrame(1), solidFrame(2)});
    EXPECT_EQ(play(bytes, 2), 0);
    EXPECT_EQ(pasted, (Shown{1, 2, 1, 2}));
}

TEST_F(FlicPlay, EscapeHeldEndsPlaybackAfterTheNextPastedFrame) {
    // Only a paste can press the key below; without pastes, endless play would not end.
    ASSERT_EQ(play(threeFrames(), 1), 0);
    ASSERT_EQ(pasted.size(), 3u);
    pasted.clear();
    // Endless passes; Escape goes down while the fifth frame is pasted.
    kit.env.screen().onSurfaceChanged = [this](HWND) {
        pasted.push_back(kit.pixel(0, 0));
        if (pasted.size() == 5) kit.env.screen().setKeyDown(VK_ESCAPE, true);
    };
    EXPECT_EQ(play(threeFrames(), 0), 0);
    EXPECT_EQ(pasted, (Shown{1, 2, 3, 2, 3}));
}

TEST_F(FlicPlay, EscapeAlreadyDownStopsAfterTheFirstFrame) {
    kit.env.screen().setKeyDown(VK_ESCAPE, true);
    EXPECT_EQ(play(threeFrames(), 0), 0);
    EXPECT_EQ(pasted, (Shown{1}));
}

TEST_F(FlicPlay, NotAFlicIsRefusedAndNothingIsPasted) {
    Bytes bytes = threeFrames();
    bytes[5] = 0;  // type 0x0011
    EXPECT_EQ(play(bytes, 1), -2);
    EXPECT_TRUE(pasted.empty());
    EXPECT_EQ(pwFlicPlay(kit.env.folder.file("absent.fli").c_str(), 1, PW_NO_DELAY), -1);
}

// With endless passes, flics whose later passes can give no frame return instead of
// rewinding forever.
TEST_F(FlicPlay, EndlessPassesOverFlicsThatCannotLoopReturn) {
    struct Case {
        const char* name;
        Bytes bytes;
        Shown pasted;
    };
    Bytes broken = frame({chunk(16, Bytes{1})});  // its picture reads past its chunk
    const Case cases[] = {
        {"one frame", file(header(kFli, 1, 4, 2), {solidFrame(7)}), {7}},
        {"header only", header(kFlc, 0, 4, 2), {}},
        {"prefix only", file(header(kFlc, 0, 4, 2), {prefix({})}), {}},
        {"second frame broken", file(header(kFli, 2, 4, 2), {solidFrame(7), broken}), {7}},
    };
    for (const Case& c : cases) {
        pasted.clear();
        EXPECT_EQ(play(c.bytes, 0), 0) << c.name;
        EXPECT_EQ(pasted, c.pasted) << c.name;
    }
}

TEST_F(FlicPlay, WithoutAnActiveBufferEndlessPassesReturn) {
    pwBufferClose();
    EXPECT_EQ(play(threeFrames(), 0), 0);
    EXPECT_TRUE(pasted.empty());
    pwBufferOpen(kit.buffer);
}

TEST_F(FlicPlay, PastesTheBufferOverTheWholeClientArea) {
    pwSetColors(10, 1, std::vector<ColorTriple>{{255, 0, 0}}.data());
    Bytes red = file(header(kFli, 1, 4, 2), {frame({chunk(16, Bytes(8, 10))})});
    EXPECT_EQ(play(red, 1), 0);
    EXPECT_TRUE(kit.env.allShown(0xFF0000));
}

TEST(FlicKeyDown, ReadsOneKeyByScanCodeOrAnyKey) {
    pwtest::Headless env;
    env.bindKit();
    auto& screen = env.screen();
    EXPECT_EQ(pwKeyDown(1), 0);
    EXPECT_EQ(pwKeyDown(0), 0);
    screen.setKeyDown(VK_ESCAPE, true);
    EXPECT_EQ(pwKeyDown(1), 1);      // scan code 1 is Escape
    EXPECT_EQ(pwKeyDown(0x1E), 0);   // A is not down
    EXPECT_EQ(pwKeyDown(0), 1);
    screen.setKeyDown(VK_ESCAPE, false);
    screen.setKeyDown('A', true);
    EXPECT_EQ(pwKeyDown(0x1E), 1);
    EXPECT_EQ(pwKeyDown(1), 0);
    screen.setKeyDown('A', false);
    // The left mouse button (entry 1) is not a key.
    screen.setKeyDown(1, true);
    EXPECT_EQ(pwKeyDown(0), 0);
    screen.setKeyDown(1, false);
}

}  // namespace
