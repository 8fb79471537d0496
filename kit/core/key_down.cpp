// SPDX-License-Identifier: MIT
// pwKeyDown: the kit's keyboard test, as the key's state at this moment.
#include "kit/core/pixelwren.h"
#include "kit/core/start_state.h"

namespace {

constexpr UINT kScanToVirtualKey = 1;
uint8_t keyTable[256];

}  // namespace

void resetKeyTable() { for (uint8_t& k : keyTable) k = 0; }

int16_t pwKeyDown(uint16_t scanCode) {
    if (scanCode != 0) {
        UINT key = MapVirtualKey(scanCode, kScanToVirtualKey);
        return (GetAsyncKeyState(key) & 0x8000) ? 1 : 0;
    }
    GetKeyboardState(keyTable);
    // Entries 0 and 1 (the left mouse button) do not count as keys.
    for (int k = 2; k < 256; ++k)
        if (keyTable[k] == 0x80 || keyTable[k] == 0x81) return 1;
    return 0;
}
