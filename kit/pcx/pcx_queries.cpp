// What a program asks of a PCX file before showing it, and the graphics cursor.
#include <cstring>

#include "kit/core/byte_source.h"
#include "kit/core/opened_file.h"
#include "pcx_colors.h"

namespace {
constexpr uint8_t kManufacturer = 10;
constexpr uint32_t kPaletteBlockSize = 769;
constexpr uint8_t kPaletteMarker = 12;
}  // namespace

int16_t pwPcxHeader(const char* name, PcxHeader* header) {
    OpenedFile file(name);
    if (!file.ok()) return -1;
    if (!header || readFileBytes(file.handle(), header, sizeof *header) != static_cast<int32_t>(sizeof *header)) return -2;
    return header->manufacturer == kManufacturer ? 0 : -2;
}

int16_t pwPcxExtents(const PcxHeader* header, int16_t* minx, int16_t* maxx, int16_t* miny,
                     int16_t* maxy) {
    const bool valid = header && header->manufacturer == kManufacturer;
    *minx = valid ? header->xMin : -1;
    *maxx = valid ? header->xMax : -1;
    *miny = valid ? header->yMin : -1;
    *maxy = valid ? header->yMax : -1;
    return 0;
}

int16_t pwMoveTo(int16_t x, int16_t y) {
    pwState.cursorX = x;
    pwState.cursorY = y;
    return 0;
}

int16_t pwPcxPalette(const char* name, ColorTriple* colors) {
    OpenedFile file(name);
    if (!file.ok()) return -1;
    ByteSource in = ByteSource::overFile(file.handle());
    PcxHeader header;
    if (in.readUnbuffered(&header, sizeof header) != sizeof header || header.manufacturer != kManufacturer)
        return -2;
    const uint8_t* source = reinterpret_cast<const uint8_t*>(header.palette16);
    int16_t count = 16;
    // Any version from 5 on may end with the block; one that is missing, short or
    // unmarked leaves the header's colours.
    uint8_t* block = pwState.lineBuffer;
    if (static_cast<int8_t>(header.version) >= 5 && in.tail(block, kPaletteBlockSize) == kPaletteBlockSize &&
        block[0] == kPaletteMarker) {
        source = block + 1;
        count = 256;
    }
    if (colors && count == 16)
        pcxHeaderColors(header, colors);
    else if (colors)
        std::memcpy(colors, source, static_cast<size_t>(count) * sizeof(ColorTriple));
    return count;
}
