// SPDX-License-Identifier: MIT
// What a program asks of a PCX file before showing it.
#include <cstring>

#include "kit/core/byte_source.h"
#include "kit/core/opened_file.h"
#include "pcx_colors.h"
#include "pcx_true_color.h"

namespace {
constexpr uint8_t kManufacturer = 10;
}  // namespace

int16_t pwPcxHeader(const char* name, PcxHeader* header) {
    OpenedFile file(name);
    if (!file.ok()) return PW_CANNOT_OPEN;
    if (!header || readFileBytes(file.handle(), header, sizeof *header) != static_cast<int32_t>(sizeof *header))
        return PW_NOT_THIS_FORMAT;
    if (header->manufacturer == kManufacturer) return PW_OK;
    return PW_NOT_THIS_FORMAT;
}

int16_t pwPcxExtents(const PcxHeader* header, int16_t* minx, int16_t* maxx, int16_t* miny,
                     int16_t* maxy) {
    const bool valid = header && header->manufacturer == kManufacturer;
    *minx = valid ? header->xMin : -1;
    *maxx = valid ? header->xMax : -1;
    *miny = valid ? header->yMin : -1;
    *maxy = valid ? header->yMax : -1;
    return PW_OK;
}

int32_t pwPcxTrueColors(const PcxHeader* header) {
    return header && header->manufacturer == kManufacturer && isPcxTrueColor(*header) ? 16777216 : 0;
}

int16_t pwPcxPalette(const char* name, ColorTriple* colors) {
    OpenedFile file(name);
    if (!file.ok()) return PW_CANNOT_OPEN;
    ByteSource in = ByteSource::overFile(file.handle());
    PcxHeader header;
    if (in.readUnbuffered(&header, sizeof header) != sizeof header || header.manufacturer != kManufacturer)
        return PW_NOT_THIS_FORMAT;
    // From version 5 on: this only reports what a file carries, and newer files may end with the block too.
    const ColorTriple* block = readPcxPaletteBlock(in, header, PcxBlockVersions::fiveAndLater);
    if (!block) {
        if (colors) pcxHeaderColors(header, colors);
        return 16;
    }
    if (colors) std::memcpy(colors, block, 256 * sizeof(ColorTriple));
    return 256;
}
