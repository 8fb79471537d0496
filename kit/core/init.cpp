// SPDX-License-Identifier: MIT
// Start and end of the kit, with the probe that chooses WinG or plain bitmaps.
#include <cstring>

#include "pixelwren.h"

namespace {

constexpr const char* kWinGFile = "WING.DLL";

// Opens the module's file only to learn that it exists: in the current folder, then
// in the system folder, and nowhere else.
bool wingFileExists() {
    pwState.file = _lopen(kWinGFile, OF_READ);
    if (pwState.file == HFILE_ERROR) {
        char* path = reinterpret_cast<char*>(pwState.ioStorage);
        UINT room = 256;
        UINT length = GetSystemDirectory(path, room);
        // The folder, a separator and the name with its zero must fit the 256 bytes.
        if (length == 0 || length + 1 + std::strlen(kWinGFile) + 1 > room) return false;
        path[length] = '/';
        std::memcpy(path + length + 1, kWinGFile, std::strlen(kWinGFile) + 1);
        pwState.file = _lopen(path, OF_READ);
        if (pwState.file == HFILE_ERROR) return false;
    }
    _lclose(pwState.file);
    return true;
}

template <class Proc>
bool fetch(Proc& slot, uint16_t ordinal) {
    slot = reinterpret_cast<Proc>(GetProcAddress(pwState.wingLibrary, MAKEINTRESOURCE(ordinal)));
    return slot != nullptr;
}

void probeWinG() {
    if (!wingFileExists()) return;
    HMODULE module = LoadLibrary(kWinGFile);
    if (module < 32) return;
    pwState.wingLibrary = module;
    if (!fetch(pwState.wingCreateBitmap, kWinGCreateBitmap) ||
        !fetch(pwState.wingSetDIBColorTable, kWinGSetDIBColorTable) ||
        !fetch(pwState.wingCreateDC, kWinGCreateDC) || !fetch(pwState.wingEntry1010, kWinGBitBlt) ||
        !fetch(pwState.wingStretchBlt, kWinGStretchBlt))
        return;
    pwState.wingDC = pwState.wingCreateDC();
}

}  // namespace

int16_t pwInit() {
    pwState.ioBuffer = pwState.ioStorage;
    pwState.ioSize = kPwIoSize;
    for (PwBuffer& slot : pwState.buffers) slot.bits = nullptr;
    for (int i = 0; i < 256; ++i) pwState.colorMap[i] = static_cast<uint8_t>(i);
    if (pwDisplayDepth() > 8) {
        pwState.colorUse = DIB_RGB_COLORS;
        pwState.headerSize = 40 + 256 * 4;
    } else {
        pwState.colorUse = DIB_PAL_COLORS;
        pwState.headerSize = 40 + 256 * 2;
    }
    pwState.colorByte = 0;
    pwState.fillWord = 0;
    pwState.cursorX = 0;
    pwState.cursorY = 0;
    pwState.active = -1;
    pwState.wingDC = 0;
    pwState.wingSavedBitmap = 0;
    probeWinG();
    return PW_OK;
}

int16_t pwShutdown() {
    for (const PwBuffer& slot : pwState.buffers)
        if (slot.bits) return PW_OK;
    pwState.active = -1;
    if (pwState.savedPalette != 0) SelectPalette(pwState.dc, pwState.savedPalette, FALSE);
    if (pwState.wingDC != 0) {
        pwState.wingDC = 0;
        FreeLibrary(pwState.wingLibrary);
    }
    return PW_OK;
}
