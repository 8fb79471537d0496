// SPDX-License-Identifier: MIT
// The WinG display module built into the platform, reached as "WING.DLL" through
// LoadLibrary and GetProcAddress by ordinal. Its bitmaps are 8-bit, bottom-up, with a
// 256-entry colour table; its DC holds one selected bitmap and blits from it.
#pragma once

#include "winapi.h"

using WinGCreateDCProc = HDC (*)();
using WinGCreateBitmapProc = HBITMAP (*)(HDC dc, const BITMAPINFO* header, void** bits);
using WinGSetDIBColorTableProc = UINT (*)(HDC dc, UINT start, UINT count, const RGBQUAD* colors);
using WinGStretchBltProc = BOOL (*)(HDC dest, int x, int y, int width, int height, HDC source,
                                    int srcX, int srcY, int srcWidth, int srcHeight);
using WinGBitBltProc = BOOL (*)(HDC dest, int x, int y, int width, int height, HDC source,
                                int srcX, int srcY);

constexpr uint16_t kWinGCreateDC = 1001;
constexpr uint16_t kWinGCreateBitmap = 1003;
constexpr uint16_t kWinGSetDIBColorTable = 1006;
constexpr uint16_t kWinGStretchBlt = 1009;
constexpr uint16_t kWinGBitBlt = 1010;
