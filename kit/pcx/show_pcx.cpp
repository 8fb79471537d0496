// Showing a PCX file in the active buffer, then loading its colours.
#include <algorithm>

#include "kit/core/opened_file.h"
#include "pcx_colors.h"
#include "pcx_lines.h"
#include "pcx_unpack.h"

namespace {

constexpr uint32_t kPaletteBlockSize = 769;  // the marker 12, then 256 colours
constexpr uint8_t kPaletteMarker = 12;

// The display's own copy of the header of the file being shown.
PcxHeader shown;

// Which part of the image lands in the buffer, and where. Only the part inside the
// buffer is drawn; a placement left of or above it skips the image's first columns or
// rows.
struct Placement {
    int32_t skipRows;   // image rows above the buffer: decoded, not stored
    int32_t rows;       // image rows stored, from buffer row top on
    int32_t top;
    int32_t skipCols;   // image columns left of the buffer
    int32_t cols;       // image columns stored, from buffer column left on
    int32_t left;
};

// Clips one axis: the image's span of `size` from `at` against a buffer of `limit`.
void clipSpan(int32_t at, int32_t size, int32_t limit, int32_t& skip, int32_t& visible, int32_t& start) {
    skip = at < 0 ? -at : 0;
    start = at < 0 ? 0 : at;
    visible = std::min(at + size, limit) - start;
}

Placement place(uint16_t flags) {
    const bool atCursor = (flags & PW_AT_CURSOR) != 0;
    Placement p{};
    clipSpan(atCursor ? pwState.cursorY : shown.yMin, shown.yMax - shown.yMin + 1, pwState.height,
             p.skipRows, p.rows, p.top);
    clipSpan(atCursor ? pwState.cursorX : shown.xMin, shown.xMax - shown.xMin + 1, pwState.width,
             p.skipCols, p.cols, p.left);
    return p;
}

void drawRows(ByteSource& in, const Placement& p) {
    PcxLineDecoder lines(shown.planes, shown.bytesPerLine);
    const PcxUnpacker unpack = choosePcxUnpacker(shown.bitsPerPixel, shown.planes);
    for (int32_t r = 0; r < p.skipRows; ++r) lines.decode(in);
    const PcxLine line{pwState.lineBuffer, lines.kept(), shown.bytesPerLine, shown.planes};
    for (int32_t r = 0; r < p.rows; ++r) {
        lines.decode(in);
        uint8_t* row = pwState.bits + static_cast<uint32_t>(pwState.maxY - (p.top + r)) * pwState.stride;
        unpack(line, static_cast<uint32_t>(p.skipCols), static_cast<uint32_t>(p.cols), row + p.left);
    }
}

// Only version 5 files carry a palette block here; every other file, and a version 5
// file whose block is missing, short or unmarked, is shown with the header's 16 colours.
void loadPalette(ByteSource& in, uint16_t flags) {
    if (shown.version == 5) {
        uint8_t* block = pwState.lineBuffer;
        if (in.tail(block, kPaletteBlockSize) == kPaletteBlockSize && block[0] == kPaletteMarker) {
            auto* colors = reinterpret_cast<ColorTriple*>(block + 1);
            if ((flags & PW_NO_REDUCTION) == 0) pwReduceColors(10, 236, colors);
            pwSetColors(10, 236, colors + 10);
            return;
        }
    }
    ColorTriple colors[16];
    pcxHeaderColors(shown, colors);
    pwSetColors(10, 16, colors);
}

int16_t showFrom(ByteSource& in, uint16_t flags) {
    if (in.readUnbuffered(&shown, sizeof shown) != sizeof shown || shown.manufacturer != 10) return 2;
    // A window whose right or bottom lies before its left or top holds no pixels.
    if (shown.xMax < shown.xMin || shown.yMax < shown.yMin) return 2;
    const Placement p = place(flags);
    // Wholly outside the buffer: nothing to draw, and the palette stays as it is.
    if (p.rows <= 0 || p.cols <= 0) return 0;
    drawRows(in, p);
    if ((flags & PW_KEEP_PALETTE) == 0) loadPalette(in, flags);
    return 0;
}

}  // namespace

int16_t pwShowPcx(const char* name, uint16_t flags) {
    if (pwState.active < 0) return 0;
    if (flags & PW_FROM_MEMORY) {
        // The buffer is taken to hold the whole file, ioSize counting as its size.
        ByteSource in = ByteSource::overMemory(pwState.ioBuffer, pwState.ioSize);
        return showFrom(in, flags);
    }
    OpenedFile file(name);
    if (!file.ok()) return 1;
    ByteSource in = ByteSource::overFile(file.handle());
    return showFrom(in, flags);
}
