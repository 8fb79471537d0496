// SPDX-License-Identifier: MIT
// The kit's state record and its binding to the window's device context.
#include <cstring>

#include "pixelwren.h"
#include "start_state.h"

PwState pwState;

void pwResetState() {
    std::memset(&pwState, 0, sizeof pwState);
    pwState.active = -1;
    pwState.logPalette.palVersion = 0x300;
    pwState.logPalette.palNumEntries = 256;
    pwState.file = HFILE_ERROR;
    resetBmpColors();
    resetPcxShownHeader();
    resetPcxWrittenHeader();
    resetFlicScratchHeader();
    resetFlicTables();
    resetFlicCanvas();
    resetReductionTables();
    resetKeyTable();
    resetShownColors();
    resetPngError();
}

int16_t pwSetDC(HDC dc) {
    pwState.dc = dc;
    return PW_OK;
}

int16_t pwDisplayDepth() {
    int bits = GetDeviceCaps(pwState.dc, BITSPIXEL) * GetDeviceCaps(pwState.dc, PLANES);
    return static_cast<int16_t>(bits);
}

namespace {
// The program starts with the state as pwResetState leaves it.
const bool started = (pwResetState(), true);
}  // namespace
