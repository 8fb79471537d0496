// SPDX-License-Identifier: MIT
// How an indexed picture goes into a PNG, for the core's writer and the kit's alike, so
// that the same picture and palette give the same bytes through either: the fewest bits
// that hold the highest index used (1, 2, 4 or 8), a PLTE of that many entries, and of
// two zlib settings the one that writes a sample of the rows smaller. The measurements
// behind the two settings are told in kit/png/make_png.cpp. Pure: no state, no I/O of
// its own; libpng's errors are the caller's to catch.
#pragma once

#include <png.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>

namespace pwcore {

struct PngCompression {
    int strategy, level, memLevel, filter;
};
// zlib's run matching over rows filtered against the row above: fast, and the smaller
// file on shaded and on flat pictures.
inline constexpr PngCompression kPngRuns{Z_RLE, 1, 8, PNG_FILTER_UP};
// Pillow's default (zlib level 6, rows unfiltered): slower, and the one that finds the
// repeats of a dithered picture, where runs do badly.
inline constexpr PngCompression kPngMatches{Z_DEFAULT_STRATEGY, 6, 9, PNG_FILTER_NONE};

// The picture's rows that go into the file: all of them, or the strips of a sample.
// The file's row k is the picture's row (k / stripRows) * stripStep + stripStart + k % stripRows.
struct PngRowPlan {
    uint32_t count, stripRows, stripStep, stripStart;
    uint32_t row(uint32_t k) const { return k / stripRows * stripStep + stripStart + k % stripRows; }
};

inline constexpr uint32_t kPngStrips = 4, kPngStripRows = 8;

inline PngRowPlan everyPngRow(uint32_t height) { return {height, height, 0, 0}; }

// Four strips of eight rows, each in the middle of a quarter of the picture; only for
// pictures of at least kPngStrips x kPngStripRows x 8 rows (choosePngCompression).
inline PngRowPlan samplePngRows(uint32_t height) {
    const uint32_t step = height / kPngStrips;
    return {kPngStrips * kPngStripRows, kPngStripRows, step, (step - kPngStripRows) / 2};
}

inline int pngBitsFor(uint8_t highest) { return highest < 2 ? 1 : highest < 4 ? 2 : highest < 16 ? 4 : 8; }

struct IndexedPngLayout {
    uint32_t width, height;
    int bits;
    uint16_t entries;  // of the PLTE: the highest index used, and one
};

inline IndexedPngLayout indexedPngLayout(uint32_t width, uint32_t height, uint8_t highest) {
    return {width, height, pngBitsFor(highest), static_cast<uint16_t>(highest + 1u)};
}

// A small picture costs little either way and takes the matches, whose file is never
// larger than Pillow's; a larger one takes whichever does better on a sample of rows.
// sampleSize(plan, how) gives the bytes the sample makes that way (SIZE_MAX on failure).
template <typename SampleSize>
const PngCompression& choosePngCompression(const IndexedPngLayout& p, SampleSize&& sampleSize) {
    const uint64_t packedBytes = (uint64_t{p.width} * static_cast<uint32_t>(p.bits) + 7) / 8 * p.height;
    if (p.height < 8 * kPngStrips * kPngStripRows || packedBytes <= 65536) return kPngMatches;
    const PngRowPlan sample = samplePngRows(p.height);
    return sampleSize(sample, kPngMatches) < sampleSize(sample, kPngRuns) ? kPngMatches : kPngRuns;
}

// The libpng calls that write the picture: header, plte (p.entries colours),
// compression, and the rows of plan, rowAt(y) giving the picture's row y at one byte a
// pixel. libpng may leave by longjmp: rowAt may hold nothing that needs a destructor.
template <typename RowAt>
void writeIndexedPng(png_structp png, png_infop info, const IndexedPngLayout& p, const png_color* plte,
                     const PngRowPlan& plan, const PngCompression& how, RowAt&& rowAt) {
    png_set_IHDR(png, info, p.width, plan.count, p.bits, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, plte, p.entries);
    png_set_compression_strategy(png, how.strategy);
    png_set_compression_level(png, how.level);
    png_set_compression_mem_level(png, how.memLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, how.filter);
    png_set_compression_buffer_size(png, 65536);  // fewer IDAT chunks than the 8 KiB default
    png_write_info(png, info);
    if (p.bits < 8) png_set_packing(png);  // libpng packs one byte a pixel into the depth
    for (uint32_t k = 0; k < plan.count; ++k) png_write_row(png, rowAt(plan.row(k)));
    png_write_end(png, nullptr);
}

}  // namespace pwcore
