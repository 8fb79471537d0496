// SPDX-License-Identifier: MIT
// Keyboard state, read from the backend at the moment of the call.
#include "core.h"

using namespace platform;

namespace {

// Turns the backend's yes or no for a key into the bit that callers test: 0x8000 for a single key,
// 0x80 in each byte of a whole table. MapVirtualKey does not ask the backend; it searches a fixed
// table of pairs in the direction its type selects.
struct ScanKey {
    UINT scan;
    UINT key;
};

// Scan codes of the PC keyboard and the virtual keys they stand for.
constexpr ScanKey kScanKeys[] = {
    {0x01, 0x1B}, {0x02, '1'},  {0x03, '2'},  {0x04, '3'},  {0x05, '4'},  {0x06, '5'},
    {0x07, '6'},  {0x08, '7'},  {0x09, '8'},  {0x0A, '9'},  {0x0B, '0'},  {0x0E, 0x08},
    {0x0F, 0x09}, {0x10, 'Q'},  {0x11, 'W'},  {0x12, 'E'},  {0x13, 'R'},  {0x14, 'T'},
    {0x15, 'Y'},  {0x16, 'U'},  {0x17, 'I'},  {0x18, 'O'},  {0x19, 'P'},  {0x1C, 0x0D},
    {0x1D, 0x11}, {0x1E, 'A'},  {0x1F, 'S'},  {0x20, 'D'},  {0x21, 'F'},  {0x22, 'G'},
    {0x23, 'H'},  {0x24, 'J'},  {0x25, 'K'},  {0x26, 'L'},  {0x2A, 0x10}, {0x2C, 'Z'},
    {0x2D, 'X'},  {0x2E, 'C'},  {0x2F, 'V'},  {0x30, 'B'},  {0x31, 'N'},  {0x32, 'M'},
    {0x36, 0x10}, {0x38, 0x12}, {0x39, 0x20}, {0x3B, 0x70}, {0x3C, 0x71}, {0x3D, 0x72},
    {0x3E, 0x73}, {0x3F, 0x74}, {0x40, 0x75}, {0x41, 0x76}, {0x42, 0x77}, {0x43, 0x78},
    {0x44, 0x79}, {0x48, 0x26}, {0x4B, 0x25}, {0x4D, 0x27}, {0x50, 0x28},
};

}  // namespace

int16_t GetAsyncKeyState(int virtualKey) {
    if (virtualKey <= 0 || virtualKey > 255) return 0;
    return backend().keyIsDown(virtualKey) ? static_cast<int16_t>(0x8000) : 0;
}

void GetKeyboardState(BYTE* keys) {
    if (!keys) return;
    // The caller's array must hold 256 bytes. Entry 0 is cleared without asking the backend.
    for (int k = 0; k < 256; ++k) keys[k] = k && backend().keyIsDown(k) ? 0x80 : 0;
}

UINT MapVirtualKey(UINT code, UINT type) {
    // The first match wins: scans 0x2A and 0x36 both give key 0x10, but key 0x10 gives back 0x2A.
    // An unlisted code, or another type, gives 0.
    for (const ScanKey& entry : kScanKeys) {
        if (type == 1 && entry.scan == code) return entry.key;
        if (type == 0 && entry.key == code) return entry.scan;
    }
    return 0;
}
