// SPDX-License-Identifier: MIT
// Window timers on a clock the test moves: WM_TIMER when due and only then, one message
// however late the loop comes, restarted by a second SetTimer, gone with KillTimer and
// with their window.
#include <gtest/gtest.h>

#include <vector>

#include "platform/test_hooks.h"
#include "support/headless_env.h"

namespace {

// Runs window timers against a fake clock: the platform reads its milliseconds from now, and a
// test moves time by assigning to it. The usual path is to set a timer, move now, then drain the
// queue and compare the WM_TIMER ids that came out. Draining discards every other message, so the
// test about mixed messages calls PeekMessage itself.
class Timers : public ::testing::Test {
protected:
    Timers() : env(24) {
        window = env.bindKit();
        platform::setMillisecondSource([this] { return now; });
        timersQueued();
    }
    // The installed source reads now through this, so it must be taken out before the fixture's
    // members go.
    ~Timers() override { platform::setMillisecondSource({}); }

    // The WM_TIMER ids that the queue gives now, in order.
    std::vector<WPARAM> timersQueued() {
        std::vector<WPARAM> out;
        MSG msg;
        // The clock stands still during the loop, so a timer just delivered is not due again and
        // the loop ends.
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            if (msg.message == WM_TIMER) out.push_back(msg.wParam);
        return out;
    }
    using Ids = std::vector<WPARAM>;

    pwtest::Headless env;
    HWND window = 0;
    DWORD now = 1000;
};

TEST_F(Timers, ATimerComesEveryPeriodFromWhenItWasSet) {
    ASSERT_EQ(SetTimer(window, 7, 100, nullptr), 7);
    struct Step {
        DWORD at;
        Ids expected;
    };
    // Set at 1000 with a period of 100, the timer is due at 1100, 1200 and 1300; a millisecond
    // earlier gives nothing.
    const Step steps[] = {{1099, {}}, {1100, {7}}, {1150, {}}, {1200, {7}}, {1299, {}}, {1300, {7}}};
    for (const Step& step : steps) {
        now = step.at;
        EXPECT_EQ(timersQueued(), step.expected) << "at " << step.at;
    }
}

TEST_F(Timers, ALateLoopGetsOneMessageAndThePeriodGoesOnFromThen) {
    SetTimer(window, 1, 100, nullptr);
    now = 1550;
    EXPECT_EQ(timersQueued(), Ids{1}) << "five periods missed";
    // The next period counts from the late delivery, 1550 + 100 = 1650, and not from the missed
    // schedule, which would give 1600.
    now = 1649;
    EXPECT_EQ(timersQueued(), Ids{});
    now = 1650;
    EXPECT_EQ(timersQueued(), Ids{1});
}

TEST_F(Timers, SettingAnIdAgainRestartsItAndKillTimerEndsIt) {
    SetTimer(window, 1, 100, nullptr);
    SetTimer(window, 2, 30, nullptr);
    now = 1050;
    // Timer 1 was due at 1100; setting it again at 1050 makes that 1060. Timer 2 has been due
    // since 1030, so it comes first.
    SetTimer(window, 1, 10, nullptr);
    now = 1060;
    EXPECT_EQ(timersQueued(), (Ids{2, 1})) << "the one due first comes first";
    EXPECT_TRUE(KillTimer(window, 2));
    EXPECT_FALSE(KillTimer(window, 2)) << "a second time";
    now = 2000;
    EXPECT_EQ(timersQueued(), Ids{1});
}

TEST_F(Timers, NoTimerWithoutAWindowOrAfterItsWindowWent) {
    EXPECT_EQ(SetTimer(0, 1, 10, nullptr), 0);
    EXPECT_EQ(SetTimer(window, 0, 10, nullptr), 0) << "id 0";
    SetTimer(window, 3, 10, nullptr);
    DestroyWindow(window);
    now = 5000;
    EXPECT_EQ(timersQueued(), Ids{});
}

TEST_F(Timers, AQueuedMessageComesBeforeADueTimer) {
    SetTimer(window, 1, 10, nullptr);
    // The timer is already due before the character is posted, so the order below does not come
    // from arrival time.
    now = 1010;
    PostMessage(window, WM_CHAR, 'x', 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_CHAR);
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
}

}  // namespace
