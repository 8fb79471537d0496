// SPDX-License-Identifier: MIT
// Writing a rectangle of the active buffer as an 8-bit, run-length encoded PCX file with
// the kit's palette behind it, or (the exact writer) with the picture's own values and
// colour table.
#include <algorithm>
#include <cstring>

#include "kit/core/exact_pixels.h"
#include "kit/core/file_writer.h"
#include "kit/core/start_state.h"
#include "pcx_encode.h"

namespace {

// The writer's header record as it is at start; the fields that do not describe the
// picture never change.
constexpr PcxHeader startHeader() {
    PcxHeader h{};
    h.manufacturer = 10;
    h.version = 5;
    h.encoding = 1;
    h.bitsPerPixel = 8;
    h.planes = 1;
    h.paletteInfo = 1;
    return h;
}
constinit PcxHeader written = startHeader();

// The widest line (32768 bytes) encodes to at most twice that, and 8 spare bytes.
static_assert(2 * 32768 + 8 <= FileWriter::kRoom);

// The 256 colours of the block behind the pixels, the marker 12 before them.
void writePaletteBlock(FileWriter& out, const ColorTriple (&colors)[256]) {
    out.byte(12);
    out.put(colors, sizeof colors);
}

// Both writers' file once their arguments are checked: the header, the rows with rebase
// added to every pixel (the exact writer's way to the file's own values), the block.
int16_t writePcxFile(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy, const char* name, uint8_t rebase,
                     const ColorTriple (&colors)[256]) {
    FileWriter out(name);
    if (!out.ok()) return PW_MAKE_FAILED;

    const uint32_t cols = static_cast<uint32_t>(maxx - minx + 1);
    const uint32_t bytesPerLine = (cols + 1) & ~1u;
    written.xMin = minx;
    written.yMin = miny;
    written.xMax = maxx;
    written.yMax = maxy;
    written.hRes = written.hScreenSize = pwState.width;
    written.vRes = written.vScreenSize = pwState.height;
    written.bytesPerLine = static_cast<uint16_t>(bytesPerLine);
    out.put(&written, sizeof written);

    // An even width is encoded straight from the buffer's row. An odd one, or one to
    // rebase, goes through the line buffer, where its pad byte is 0; the rows put there
    // never reach it.
    uint8_t* line = pwState.lineBuffer;
    // Each line is encoded straight into the writer's block, whose room holds the
    // longest line's encoding.
    line[bytesPerLine - 1] = 0;
    for (int32_t y = miny; y <= maxy; ++y) {
        const uint8_t* row = pwBufferRow(y) + minx;
        if (rebase) {
            rebasePixels(row, cols, rebase, line);
            row = line;
        } else if (cols != bytesPerLine) {
            row = static_cast<const uint8_t*>(std::memcpy(line, row, cols));
        }
        uint8_t* to = out.room();
        out.used(static_cast<size_t>(encodePcxLine(row, bytesPerLine, to) - to));
    }
    writePaletteBlock(out, colors);
    if (out.commit()) return PW_OK;
    return PW_MAKE_FAILED;
}

}  // namespace

void resetPcxWrittenHeader() { written = startHeader(); }

int16_t pwMakePcx(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy, const char* name) {
    // A rectangle that is not inside the buffer would read outside it.
    if (!name || !regionInActiveBuffer(minx, maxx, miny, maxy)) return PW_MAKE_FAILED;
    ColorTriple colors[256];
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = pwState.logPalette.palPalEntry[i];
        colors[i] = {e.peRed, e.peGreen, e.peBlue};
    }
    return writePcxFile(minx, maxx, miny, maxy, name, 0, colors);
}

int16_t pwMakePcxExact(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy, const PwColorTable* table,
                       const char* name) {
    if (!name || !usableColorTable(table) || !regionInActiveBuffer(minx, maxx, miny, maxy)) return PW_MAKE_FAILED;
    // The table's colours, and black for the entries it does not fill.
    ColorTriple colors[256] = {};
    std::copy(table->colors, table->colors + table->count, colors);
    return writePcxFile(minx, maxx, miny, maxy, name, static_cast<uint8_t>(-table->first), colors);
}
