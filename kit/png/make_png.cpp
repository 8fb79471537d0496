// Writing a region of the active buffer as an indexed PNG through libpng: the picture's
// own values (the buffer's value - first) at the fewest bits that hold the highest one
// used (1, 2, 4 or 8), with a PLTE of that many entries, the table's colours.
//
// FIGURES
#include <zlib.h>

#include <cstdint>

#include "kit/core/exact_pixels.h"
#include "kit/core/file_writer.h"
#include "png_session.h"

namespace {

struct Compression {
    int strategy, level, memLevel, filter;
};
// zlib's run matching over rows filtered against the row above: fast, and the smaller
// file on shaded and on flat pictures.
constexpr Compression kRuns{Z_RLE, 1, 8, PNG_FILTER_UP};
// Pillow's default (zlib level 6, rows unfiltered): slower, and the one that finds the
// repeats of a dithered picture, where runs do badly.
constexpr Compression kMatches{Z_DEFAULT_STRATEGY, 6, 9, PNG_FILTER_NONE};

// The picture to write: a region of the active buffer and its own colours.
struct PngPicture {
    int16_t minx, miny;
    uint32_t width, height;
    uint8_t first;  // the file's value is the buffer's minus first
    int bits;
    uint16_t entries;  // of the PLTE: the highest value used, and one
    const PwColorTable* table;
};

// The picture's rows that go into the file: all of them, or the strips of a sample.
// The file's row k is the picture's row (k / stripRows) * stripStep + stripStart + k % stripRows.
struct RowPlan {
    uint32_t count, stripRows, stripStep, stripStart;
    uint32_t row(uint32_t k) const { return k / stripRows * stripStep + stripStart + k % stripRows; }
};

constexpr uint32_t kStrips = 4, kStripRows = 8;

RowPlan everyRow(const PngPicture& p) { return {p.height, p.height, 0, 0}; }

// Four strips of eight rows, each in the middle of a quarter of the picture.
RowPlan sampleRows(const PngPicture& p) {
    const uint32_t step = p.height / kStrips;
    return {kStrips * kStripRows, kStripRows, step, (step - kStripRows) / 2};
}

int bitsFor(uint8_t highest) { return highest < 2 ? 1 : highest < 4 ? 2 : highest < 16 ? 4 : 8; }

void writeRows(png_structp png, const PngPicture& p, const RowPlan& plan) {
    const auto rebase = static_cast<uint8_t>(-p.first);
    for (uint32_t k = 0; k < plan.count; ++k) {
        const uint8_t* row = activeRow(p.miny + static_cast<int32_t>(plan.row(k))) + p.minx;
        if (rebase) {
            rebasePixels(row, p.width, rebase, pwState.lineBuffer);
            row = pwState.lineBuffer;
        }
        png_write_row(png, row);
    }
}

// Values past the table's colours (drawn by other means) are written black.
void setPalette(const PngWriting& writing, const PngPicture& p) {
    png_color plte[256] = {};
    for (uint16_t i = 0; i < p.entries && i < p.table->count; ++i) {
        const ColorTriple& c = p.table->colors[i];
        plte[i] = {c.red, c.green, c.blue};
    }
    png_set_PLTE(writing.png(), writing.info(), plte, p.entries);
}

void writeImage(const PngWriting& writing, const PngPicture& p, const RowPlan& plan, const Compression& how) {
    png_structp png = writing.png();
    png_set_IHDR(png, writing.info(), p.width, plan.count, p.bits, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    setPalette(writing, p);
    png_set_compression_strategy(png, how.strategy);
    png_set_compression_level(png, how.level);
    png_set_compression_mem_level(png, how.memLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, how.filter);
    png_set_compression_buffer_size(png, 65536);  // fewer IDAT chunks than the 8 KiB default
    png_write_info(png, writing.info());
    if (p.bits < 8) png_set_packing(png);  // libpng packs one byte a pixel into the depth
    writeRows(png, p, plan);
    png_write_end(png, nullptr);
}

bool encodePng(const PngPicture& p, const RowPlan& plan, const Compression& how, png_rw_ptr write, void* user) {
    PngWriting writing(write, user);
    if (!writing.ok()) return false;
    return guarded(writing.png(), PW_MAKE_FAILED, [&] {
               writeImage(writing, p, plan, how);
               return PW_OK;
           }) == PW_OK;
}

void countBytes(png_structp png, png_bytep, size_t count) { *static_cast<size_t*>(png_get_io_ptr(png)) += count; }

void toFile(png_structp png, png_bytep bytes, size_t count) {
    static_cast<FileWriter*>(png_get_io_ptr(png))->put(bytes, count);
}

size_t sampleSize(const PngPicture& p, const Compression& how) {
    size_t bytes = 0;
    return encodePng(p, sampleRows(p), how, countBytes, &bytes) ? bytes : SIZE_MAX;
}

// A small picture costs little either way and takes the matches, whose file is never
// larger than Pillow's; a larger one takes whichever does better on a sample of rows.
const Compression& chooseCompression(const PngPicture& p) {
    const uint64_t packedBytes = (uint64_t{p.width} * static_cast<uint32_t>(p.bits) + 7) / 8 * p.height;
    if (p.height < 8 * kStrips * kStripRows || packedBytes <= 65536) return kMatches;
    return sampleSize(p, kMatches) < sampleSize(p, kRuns) ? kMatches : kRuns;
}

}  // namespace

int16_t pwMakePng(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy, const PwColorTable* table,
                  const char* path) {
    notePngError("");
    if (!path || !usableColorTable(table) || !regionInActiveBuffer(minx, maxx, miny, maxy)) return PW_MAKE_FAILED;
    const auto first = static_cast<uint8_t>(table->first);
    const uint8_t highest = highestFileValue(minx, maxx, miny, maxy, first);
    const PngPicture p{minx,  miny,           static_cast<uint32_t>(maxx - minx + 1), static_cast<uint32_t>(maxy - miny + 1),
                       first, bitsFor(highest), static_cast<uint16_t>(highest + 1u),   table};
    const Compression& how = chooseCompression(p);
    FileWriter out(path);
    if (!out.ok() || !encodePng(p, everyRow(p), how, toFile, &out)) return PW_MAKE_FAILED;
    return out.commit() ? PW_OK : PW_MAKE_FAILED;
}
