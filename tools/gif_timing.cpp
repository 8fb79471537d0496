// SPDX-License-Identifier: MIT
#include "gif_timing.h"

#include <algorithm>

namespace {

// Times are kept in ms * ticksPerSecond, so that a speed of u ticks is u * 1000 of them
// and every comparison is exact.
struct Plan {
    std::vector<uint64_t> starts;  // each frame's, then the end (the next loop's start)
    std::vector<uint64_t> slack;   // twice the error each start may have: its frame's delay
    uint64_t most = 0;             // the most flic frames allowed
};

Plan planOf(const std::vector<uint32_t>& delaysMs, uint32_t ticksPerSecond) {
    Plan plan;
    uint64_t at = 0;
    for (const uint32_t delay : delaysMs) {
        plan.starts.push_back(at);
        plan.slack.push_back(uint64_t{delay} * ticksPerSecond);
        at += uint64_t{delay} * ticksPerSecond;
    }
    // The end is the loop's next start, held to the last frame's delay.
    plan.starts.push_back(at);
    plan.slack.push_back(plan.slack.back());
    // Twice the frames that the GIF's time holds at its shortest delay: twice its frame
    // count when every delay is the same, and room for a frame held over several delays
    // (as a GIF merges equal frames) without the repeats of a smaller common step.
    const uint64_t shortest = *std::min_element(delaysMs.begin(), delaysMs.end());
    const uint64_t held = (at / ticksPerSecond + shortest - 1) / shortest;
    plan.most = std::min<uint64_t>(2 * std::max<uint64_t>(held, delaysMs.size()), 65535);
    return plan;
}

// The worst error of the speed, in halves of each frame's delay, and the flic frame each
// start falls on; a negative worst when the speed needs too many frames or cannot beat
// bound (the search stops early there).
double worstAt(const Plan& plan, uint64_t length, double bound, std::vector<uint64_t>& at, uint64_t& steps) {
    double worst = 0;
    uint64_t before = 0;
    for (size_t k = 0; k < plan.starts.size(); ++k) {
        ++steps;
        uint64_t n = (plan.starts[k] + length / 2) / length;
        if (k > 0 && n <= before) n = before + 1;
        if (n > plan.most || (k + 1 < plan.starts.size() && n >= plan.most)) return -1;
        const uint64_t shown = n * length;
        const uint64_t error = shown > plan.starts[k] ? shown - plan.starts[k] : plan.starts[k] - shown;
        worst = std::max(worst, 2.0 * static_cast<double>(error) / static_cast<double>(plan.slack[k]));
        if (worst >= bound) return -1;
        at[k] = n;
        before = n;
    }
    return worst;
}

// The frames looked at in all, past which the search keeps the best speed found so far:
// every speed of an ordinary GIF is tried long before, and one of thousands of frames
// held for minutes each is not searched for seconds.
constexpr uint64_t kSearchSteps = uint64_t{1} << 25;

}  // namespace

FlicTiming flicTimingOf(const std::vector<uint32_t>& delaysMs, uint32_t ticksPerSecond) {
    FlicTiming timing;
    if (delaysMs.empty() || ticksPerSecond == 0) return timing;
    // A delay of 0 would allow no error at all: the least a frame is shown is 1 ms.
    std::vector<uint32_t> delays(delaysMs);
    for (uint32_t& delay : delays) delay = std::max<uint32_t>(delay, 1);
    const Plan plan = planOf(delays, ticksPerSecond);
    const uint32_t longest = *std::max_element(delays.begin(), delays.end());
    // Past twice the longest delay, every frame takes one flic frame and errors only grow.
    const uint64_t slowest = std::max<uint64_t>(1, (uint64_t{longest} * 2 * ticksPerSecond + 999) / 1000);
    const uint64_t limit = std::min<uint64_t>(slowest, ticksPerSecond == 70 ? 0xFFFF : 0xFFFFFFFF / 1000);
    // Below this speed the loop's end alone needs more frames than the flic may hold.
    const uint64_t fastest = std::max<uint64_t>(1, plan.starts.back() / (plan.most * 1000 + 500));
    std::vector<uint64_t> at(plan.starts.size()), best;
    double bestWorst = 1e300;
    uint64_t steps = 0;
    // The speeds of the shortest and of the mean delay first: what they reach bounds
    // every other speed's search, which then stops as soon as it is beaten.
    const uint64_t shortest = *std::min_element(delays.begin(), delays.end());
    for (const uint64_t ms : {shortest, plan.starts.back() / ticksPerSecond / delays.size()}) {
        const uint64_t speed = std::clamp<uint64_t>((ms * ticksPerSecond + 500) / 1000, fastest, limit);
        const double worst = worstAt(plan, speed * 1000, bestWorst, at, steps);
        if (worst < 0) continue;
        bestWorst = worst;
        best = at;
        timing.speed = static_cast<uint32_t>(speed);
    }
    // From the slowest down, the first speed within the best error so far replaces it
    // (so of equal errors the slowest, with the fewest frames, stays), then only better.
    double bound = bestWorst * (1 + 1e-12) + 1e-300;
    for (uint64_t speed = limit; speed >= fastest && steps < kSearchSteps; --speed) {
        const double worst = worstAt(plan, speed * 1000, bound, at, steps);
        if (worst < 0) continue;
        bestWorst = bound = worst;
        best = at;
        timing.speed = static_cast<uint32_t>(speed);
        if (worst == 0) break;
    }
    if (best.empty()) return timing;
    for (size_t k = 0; k + 1 < best.size(); ++k) timing.repeats.push_back(static_cast<uint32_t>(best[k + 1] - best[k]));
    timing.frames = best.back();
    timing.withinHalf = bestWorst <= 1.0;
    return timing;
}
