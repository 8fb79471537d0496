// SPDX-License-Identifier: MIT
// The 32 virtual-buffer slots: create, open, colour, fill, measure, close, free.
#include <cstring>

#include "buffer_release.h"
#include "pixelwren.h"

namespace {

// Keeps a table of virtual buffers and the one active buffer that drawing works on. pwBufferCreate
// fills a slot and returns its index as the handle; pwBufferOpen copies that slot's size, clip
// limits and pixel pointer into pwState, where the colour, fill and measuring functions find them.
// A slot is free while its bits pointer is null. Pixels follow the header in one memory block, or
// belong to a bitmap used through wingDC when that is set. The active buffer must be closed, or
// another opened, before pwBufferFree will release it.
bool wingInUse() { return pwState.wingDC != 0; }

void writeHeader(uint8_t* block, uint16_t width, uint16_t height) {
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = width;
    header.biHeight = height;  // positive: rows bottom-up
    header.biPlanes = 1;
    header.biBitCount = 8;
    header.biCompression = BI_RGB;
    std::memcpy(block, &header, sizeof header);
}

// Makes the WinG bitmap of a new buffer; gives its pixels, or nullptr.
uint8_t* createWinGBitmap(uint8_t* block, uint32_t pixelBytes, HBITMAP& bitmap) {
    void* pixels = nullptr;
    bitmap = pwState.wingCreateBitmap(pwState.wingDC, reinterpret_cast<BITMAPINFO*>(block), &pixels);
    if (!bitmap || !pixels) return nullptr;
    HBITMAP previous = SelectObject(pwState.wingDC, bitmap);
    // Set only while empty, so that later creations do not replace the bitmap pwBufferClose
    // selects back.
    if (pwState.wingSavedBitmap == 0) pwState.wingSavedBitmap = previous;
    std::memset(pixels, 0, pixelBytes);
    SelectObject(pwState.wingDC, previous);
    return static_cast<uint8_t*>(pixels);
}

}  // namespace

int16_t pwBufferCreate(uint16_t width, uint16_t height) {
    int slot = 0;
    while (slot < kPwSlots && pwState.buffers[slot].bits) ++slot;
    if (slot == kPwSlots) return PW_NO_FREE_SLOT;
    // Widths above 65532 would wrap to 0 when raised to a multiple of 4; such a buffer
    // cannot be described in 16 bits and is refused rather than made empty.
    if (width > 0xFFFC) return PW_TOO_LARGE;
    // Rows of a DIB take a multiple of 4 bytes: a width of 317 becomes 320, while 320 stays.
    width = static_cast<uint16_t>((width + 3u) & ~3u);
    // At most 65532 x 65535 = 4294639620, which still fits in 32 bits.
    const uint32_t pixelBytes = static_cast<uint32_t>(width) * height;
    // A file of a few bytes can claim 65535 x 65535 pixels; such a buffer is refused as
    // a failed allocation would be.
    if (pixelBytes > kPwMaxBufferBytes) return PW_TOO_LARGE;
    const uint32_t blockSize = wingInUse() ? 1064u : pixelBytes + pwState.headerSize;
    // Zeroed memory makes the pixels start at 0, as createWinGBitmap does for its own.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, blockSize);
    if (!memory) return PW_TOO_LARGE;
    auto* block = static_cast<uint8_t*>(GlobalLock(memory));
    writeHeader(block, width, height);

    PwBuffer& buffer = pwState.buffers[slot];
    if (wingInUse()) {
        HBITMAP bitmap = 0;
        uint8_t* pixels = createWinGBitmap(block, pixelBytes, bitmap);
        if (!pixels) {
            GlobalUnlock(memory);
            GlobalFree(memory);
            return PW_TOO_LARGE;
        }
        buffer.object = bitmap;
        buffer.bits = pixels;
    } else {
        buffer.object = memory;
        buffer.bits = block + pwState.headerSize;
    }
    // The block stays locked until pwBufferFree, since bits may point into it.
    buffer.memory = memory;
    buffer.width = width;
    buffer.height = height;
    buffer.clipMaxX = static_cast<uint16_t>(width - 1);
    buffer.clipMaxY = static_cast<uint16_t>(height - 1);
    buffer.clipMinX = 0;
    buffer.clipMinY = 0;
    return static_cast<int16_t>(slot);
}

int16_t pwBufferOpen(int16_t handle) {
    // The cast turns a negative handle into a large one (-1 becomes 65535), so one comparison
    // refuses both ends.
    if (static_cast<uint16_t>(handle) >= kPwSlots) return PW_BAD_HANDLE;
    const PwBuffer& buffer = pwState.buffers[handle];
    if (!buffer.bits) return PW_EMPTY_SLOT;
    if (wingInUse()) SelectObject(pwState.wingDC, buffer.object);
    pwState.active = static_cast<int8_t>(handle);
    pwState.stride = pwState.width = buffer.width;
    pwState.height = buffer.height;
    pwState.maxY = static_cast<uint16_t>(buffer.height - 1);
    pwState.clipMinX = buffer.clipMinX;
    pwState.clipMaxX = buffer.clipMaxX;
    pwState.clipMinY = buffer.clipMinY;
    pwState.clipMaxY = buffer.clipMaxY;
    pwState.bits = buffer.bits;
    pwState.pixelCount = static_cast<uint32_t>(buffer.width) * buffer.height;
    return PW_OK;
}

int16_t pwBufferColors() {
    if (pwState.active < 0) return PW_OK;
    if (wingInUse()) {
        pwState.wingSetDIBColorTable(pwState.wingDC, 0, 256, pwState.colorTable);
    } else if (pwState.colorUse == DIB_PAL_COLORS) {
        uint16_t indices[256];
        for (uint16_t i = 0; i < 256; ++i) indices[i] = i;
        // The table ends where the pixels begin, so it starts its own size before them: 512 bytes
        // for 256 two-byte indices.
        std::memcpy(pwState.bits - sizeof indices, indices, sizeof indices);
    } else {
        std::memcpy(pwState.bits - sizeof pwState.colorTable, pwState.colorTable,
                    sizeof pwState.colorTable);
    }
    return PW_OK;
}

int16_t pwSetColor(uint16_t color) {
    pwState.colorByte = pwState.colorMap[color & 0xFF];
    // Puts the byte in both halves of the word: 0x2A gives 0x2A2A.
    pwState.fillWord = static_cast<uint16_t>(pwState.colorByte * 0x0101u);
    return PW_OK;
}

int16_t pwFillPage() {
    if (pwState.active < 0) return PW_OK;
    std::memset(pwState.bits, pwState.colorByte, pwState.pixelCount);
    return PW_OK;
}

int16_t pwGetMaxX() { return static_cast<int16_t>(pwState.width - 1); }
int16_t pwGetMaxY() { return static_cast<int16_t>(pwState.height - 1); }

int16_t pwBufferClose() {
    pwState.active = -1;
    if (pwState.wingSavedBitmap != 0) {
        SelectObject(pwState.wingDC, pwState.wingSavedBitmap);
        pwState.wingSavedBitmap = 0;
    }
    return PW_OK;
}

int16_t pwBufferFree(int16_t handle) {
    // The active buffer is left alone, though PW_OK is returned, because pwState.bits still points
    // to its pixels.
    if (static_cast<uint16_t>(handle) >= kPwSlots || handle == pwState.active) return PW_OK;
    PwBuffer& buffer = pwState.buffers[handle];
    if (!buffer.bits) return PW_OK;
    releaseFlicCanvasOf(buffer.bits);
    buffer.bits = nullptr;
    // Without WinG, object is the same handle as memory, which is freed below.
    if (wingInUse()) DeleteObject(buffer.object);
    GlobalUnlock(buffer.memory);
    GlobalFree(buffer.memory);
    return PW_OK;
}
