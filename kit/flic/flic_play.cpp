// SPDX-License-Identifier: MIT
// pwFlicPlay: a whole file, frame after frame, pasted over the active window.
#include "kit/core/pixelwren.h"

namespace {

constexpr uint16_t kEscapeScanCode = 1;

}  // namespace

int16_t pwFlicPlay(LPCSTR path, uint16_t passes, uint16_t flags) {
    FlicContext ctx{};
    int16_t opened = pwFlicOpen(path, &ctx);
    if (opened != PW_OK) return opened;
    const auto maxx = static_cast<int16_t>(pwState.width - 1);
    const auto maxy = static_cast<int16_t>(pwState.height - 1);
    RECT client{};
    GetClientRect(GetActiveWindow(), &client);
    const auto newmaxx = static_cast<int16_t>(client.right - 1);
    const auto newmaxy = static_cast<int16_t>(client.bottom - 1);

    bool rewound = false;       // this pass began with a rewind
    bool framesThisPass = false;
    for (;;) {
        if (pwFlicPlayFrames(&ctx, 1, flags) > 0) {
            pwPaste(0, maxx, 0, maxy, 0, newmaxx, 0, newmaxy);
            framesThisPass = true;
            if (pwKeyDown(kEscapeScanCode)) break;
            continue;
        }
        // The pass has ended. Escape is looked at here too, and a pass after a rewind that
        // gave no frame would give none ever again: either ends playback, so that no flic
        // (one frame-level chunk, an undecodable second frame, no active buffer) can hang it.
        if (pwKeyDown(kEscapeScanCode)) break;
        if (rewound && !framesThisPass) break;
        if (passes != 0 && --passes == 0) break;
        pwFlicSkip(&ctx, -1);
        pwFlicSkip(&ctx, 1);
        rewound = true;
        framesThisPass = false;
    }
    pwFlicClose(&ctx);
    return PW_OK;
}
