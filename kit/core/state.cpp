// The kit's state record and its binding to the window's device context.
#include "pixelwren.h"

PwState pwState = [] {
    PwState s{};
    s.active = -1;
    s.logPalette.palVersion = 0x300;
    s.logPalette.palNumEntries = 256;
    s.file = HFILE_ERROR;
    return s;
}();

int16_t pwSetDC(HDC dc) {
    pwState.dc = dc;
    return 0;
}

int16_t pwDisplayDepth() {
    int bits = GetDeviceCaps(pwState.dc, BITSPIXEL) * GetDeviceCaps(pwState.dc, PLANES);
    return static_cast<int16_t>(bits);
}
