// SPDX-License-Identifier: MIT
// The flic played by the window's timer. Each frame is timed from the start of playback,
// not from the frame before, so that the rounding of each wait to whole milliseconds and
// the time a frame takes to show do not add up.
#include "playback.h"

#include <algorithm>
#include <cstdint>

#include "flic/flic_header.h"

namespace {

// As the timers of the system this layer follows: a flic that asks for no delay at all
// still leaves the machine time between frames.
constexpr uint32_t kShortestFrameMilliseconds = 10;
constexpr uint32_t kLongestFrameMilliseconds = 0xFFFF;  // what one timer can wait

// The header's speed, as an exact number of milliseconds.
void takeFrameTime() {
    const pwcore::flic::DelayMs delay = pwcore::flic::exactDelayMs(pwcore::flic::headerFields(app.header));
    uint32_t numerator = delay.numerator;
    const uint32_t denominator = delay.denominator;
    if (numerator < kShortestFrameMilliseconds * denominator) numerator = kShortestFrameMilliseconds * denominator;
    if (numerator / denominator > kLongestFrameMilliseconds) numerator = kLongestFrameMilliseconds * denominator;
    app.playback.frameMsNumerator = numerator;
    app.playback.frameMsDenominator = denominator;
}

// When frame `index` (0 the one shown at the start) is due, in GetTickCount() time.
uint32_t dueAt(uint32_t index) {
    const uint64_t elapsed = uint64_t{index} * app.playback.frameMsNumerator / app.playback.frameMsDenominator;
    return app.playback.startedAt + static_cast<uint32_t>(elapsed);
}

// The timer for the next frame. A machine that fell behind times the frames on from the
// one just shown, rather than showing the frames it missed in a burst.
void armForNextFrame(HWND window) {
    const uint32_t now = GetTickCount();
    auto wait = static_cast<int32_t>(dueAt(app.playback.played + 1) - now);
    if (wait < 0) {
        app.playback.startedAt += now - dueAt(app.playback.played);
        wait = static_cast<int32_t>(dueAt(app.playback.played + 1) - now);
    }
    SetTimer(window, kPlaybackTimer, static_cast<UINT>(std::min<int32_t>(wait, kLongestFrameMilliseconds)), nullptr);
}

}  // namespace

bool FlicShown() {
    return (GetMenuState(app.menu, kCmdFlicFrame, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
}

void TogglePlayback(HWND window) {
    if (app.playback.playing) {
        StopPlayback(window);
        return;
    }
    app.playback.playing = true;
    app.playback.startedAt = GetTickCount();
    app.playback.played = 0;
    takeFrameTime();
    armForNextFrame(window);
}

void StopPlayback(HWND window) {
    if (!app.playback.playing) return;
    app.playback.playing = false;
    KillTimer(window, kPlaybackTimer);
}

void PlayOnTimer(HWND window) {
    if (!app.playback.playing || !FlicShown() || !StepFlicForward()) {
        // Another picture took the window, or the flic gives no frame.
        app.playback.playing = false;
        KillTimer(window, kPlaybackTimer);
        return;
    }
    ++app.playback.played;
    armForNextFrame(window);
}
