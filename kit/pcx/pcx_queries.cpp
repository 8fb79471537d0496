// SPDX-License-Identifier: MIT
// What a program asks of a PCX file before showing it, answered from the core's reading
// of its header.
#include <cstring>

#include "kit/core/byte_source.h"
#include "kit/core/opened_file.h"
#include "pcx_buffer_lines.h"
#include "pcx_colors.h"

namespace {
bool isPcxHeader(const PcxHeader* header) { return header && header->manufacturer == pwcore::pcx::kManufacturer; }
}  // namespace

int16_t pwPcxHeader(const char* name, PcxHeader* header) {
    OpenedFile file(name);
    if (!file.ok()) return PW_CANNOT_OPEN;
    if (!header || readFileBytes(file.handle(), header, sizeof *header) != static_cast<int32_t>(sizeof *header))
        return PW_NOT_THIS_FORMAT;
    if (isPcxHeader(header)) return PW_OK;
    return PW_NOT_THIS_FORMAT;
}

int16_t pwPcxExtents(const PcxHeader* header, int16_t* minx, int16_t* maxx, int16_t* miny,
                     int16_t* maxy) {
    const bool valid = isPcxHeader(header);
    const pwcore::pcx::Header fields = valid ? pcxFields(*header) : pwcore::pcx::Header{};
    *minx = valid ? fields.xMin : -1;
    *maxx = valid ? fields.xMax : -1;
    *miny = valid ? fields.yMin : -1;
    *maxy = valid ? fields.yMax : -1;
    return PW_OK;
}

int32_t pwPcxTrueColors(const PcxHeader* header) {
    if (!isPcxHeader(header)) return 0;
    return pcxLineForm(pcxFields(*header)).layout == pwcore::pcx::Layout::trueColor ? 16777216 : 0;
}

int16_t pwPcxPalette(const char* name, ColorTriple* colors) {
    OpenedFile file(name);
    if (!file.ok()) return PW_CANNOT_OPEN;
    ByteSource in = ByteSource::overFile(file.handle());
    PcxHeader raw;
    if (in.readUnbuffered(&raw, sizeof raw) != sizeof raw || !isPcxHeader(&raw)) return PW_NOT_THIS_FORMAT;
    const pwcore::pcx::Header header = pcxFields(raw);
    // From version 5 on: this only reports what a file carries, and newer files may end with the block too.
    const ColorTriple* block = readPcxPaletteBlock(in, header, PcxBlockVersions::fiveAndLater);
    if (!block) {
        if (colors) pcxHeaderColors(header, colors);
        return 16;
    }
    if (colors) std::memcpy(colors, block, 256 * sizeof(ColorTriple));
    return 256;
}
