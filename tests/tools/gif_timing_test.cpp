// SPDX-License-Identifier: MIT
// A GIF's delays at one flic speed, checked from the plan alone: each frame's start and
// the loop's end are recomputed from the repeats and held to half the frame's delay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "support/test_names.h"
#include "tools/gif_timing.h"

namespace {

std::vector<uint32_t> alternating(uint32_t a, uint32_t b, size_t frames) {
    std::vector<uint32_t> delays;
    for (size_t k = 0; k < frames; ++k) delays.push_back(k % 2 ? b : a);
    return delays;
}

struct TimingCase {
    const char* name;
    std::vector<uint32_t> delaysMs;
    uint32_t ticksPerSecond;
    uint32_t speed;   // the speed expected, 0 where any within the bounds will do
    bool withinHalf;
};

const TimingCase kTimingCases[] = {
    {"equal delays keep their own speed", std::vector<uint32_t>(12, 70), 1000, 70, true},
    {"70 and 80 in turn take their mean", alternating(70, 80, 40), 1000, 75, true},
    {"a common step that costs no more frames", {50, 50, 100}, 1000, 50, true},
    {"rising delays at their common step", {10, 20, 30, 40}, 1000, 10, true},
    {"a tenth of a second at FLI ticks", std::vector<uint32_t>(6, 100), 70, 7, true},
    {"a flic's rounded hundredths back at FLI ticks",
     {70, 70, 70, 80, 70, 70, 70, 70, 70, 70, 80, 70, 70, 70}, 70, 5, true},
    {"one frame", {400}, 1000, 400, true},
    {"a blink and a long hold within the frame bound", {10, 10000}, 1000, 10, true},
    {"a blink within a long hold at FLI ticks", {10000, 10, 10000}, 70, 1, true},
    {"delays shorter than a tick", {5, 5}, 70, 0, false},
};

class GifTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(GifTiming, EveryStartLiesWithinHalfItsDelayAtTheSpeedChosen) {
    const TimingCase& c = GetParam();
    const FlicTiming t = flicTimingOf(c.delaysMs, c.ticksPerSecond);
    ASSERT_EQ(t.repeats.size(), c.delaysMs.size());
    if (c.speed) {
        EXPECT_EQ(t.speed, c.speed);
    }
    EXPECT_EQ(t.withinHalf, c.withinHalf);
    uint64_t gifTotal = 0, shortest = c.delaysMs[0];
    for (const uint32_t d : c.delaysMs) gifTotal += d, shortest = std::min<uint64_t>(shortest, d);
    // At most twice what the GIF's time holds at its shortest delay.
    EXPECT_LE(t.frames, 2 * ((gifTotal + shortest - 1) / shortest));
    uint64_t gifAt = 0, flicFrames = 0;
    bool allWithin = true;
    for (size_t k = 0; k <= c.delaysMs.size(); ++k) {
        const uint32_t delay = c.delaysMs[std::min(k, c.delaysMs.size() - 1)];
        // Both times in ms * ticksPerSecond, exact.
        const int64_t flicAt = int64_t(flicFrames * t.speed * 1000);
        const int64_t error = std::llabs(flicAt - int64_t(gifAt * c.ticksPerSecond));
        allWithin = allWithin && 2 * error <= int64_t(delay) * c.ticksPerSecond;
        if (k == c.delaysMs.size()) break;
        EXPECT_GE(t.repeats[k], 1u) << "frame " << k + 1;
        flicFrames += t.repeats[k];
        gifAt += c.delaysMs[k];
    }
    EXPECT_EQ(flicFrames, t.frames);
    EXPECT_EQ(allWithin, t.withinHalf);
}

INSTANTIATE_TEST_SUITE_P(Delays, GifTiming, ::testing::ValuesIn(kTimingCases), pwtest::NameField{});

}  // namespace
