// SPDX-License-Identifier: MIT
// Writing a region of the active buffer as an uncompressed BMP file of 8, 4 or 1 bits
// per pixel. The colours of 4-bit and 1-bit pictures live from palette entry 10 on
// (where the display puts them), so their pixels are taken back down by 10. The exact
// writer stores a picture's own values and colour table instead of the kit's.
#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bmp_layout.h"
#include "kit/core/exact_pixels.h"
#include "kit/core/file_writer.h"

namespace {

constexpr uint32_t kHeadersSize = 54;
constexpr uint32_t kInfoHeaderSize = 40;

// Packs count buffer pixels into stored bytes; the bits after the last pixel are 0.
using Packer = void (*)(const uint8_t* pixels, uint32_t count, uint8_t* out);

static_assert(std::endian::native == std::endian::little, "pixels are packed from 8-byte words");

uint64_t load8(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Eight pixels make four bytes: each pixel's low four bits, less 10, and the pairs
// joined first pixel high. (p - 10) & 15 is (p & 15) + 6 kept to four bits; the sums stay
// inside their bytes.
uint32_t packEightNibbles(uint64_t pixels) {
    constexpr uint64_t kLow4 = 0x0F0F0F0F0F0F0F0Full;
    const uint64_t n = ((pixels & kLow4) + 0x0606060606060606ull) & kLow4;
    // The low byte of each 16-bit lane becomes first << 4 | second.
    uint64_t pairs = ((n << 4) | (n >> 8)) & 0x00FF00FF00FF00FFull;
    pairs = (pairs | (pairs >> 8)) & 0x0000FFFF0000FFFFull;
    return static_cast<uint32_t>(pairs | (pairs >> 16));
}

void pack4(const uint8_t* pixels, uint32_t count, uint8_t* out) {
    uint32_t i = 0;
#if defined(__SSE2__)
    // The same sixteen pixels at a time: each 16-bit lane's pair joined in its low byte,
    // then the lanes narrowed to bytes.
    const __m128i low4 = _mm_set1_epi8(0x0F), six = _mm_set1_epi8(6), firstPlace = _mm_set1_epi16(0x00F0);
    for (; i + 16 <= count; i += 16, out += 8) {
        const __m128i pixels16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        const __m128i n = _mm_and_si128(_mm_add_epi8(_mm_and_si128(pixels16, low4), six), low4);
        const __m128i pairs = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(n, 4), firstPlace), _mm_srli_epi16(n, 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(pairs, pairs));
    }
#endif
    for (; i + 8 <= count; i += 8, out += 4) {
        const uint32_t bytes = packEightNibbles(load8(pixels + i));
        std::memcpy(out, &bytes, 4);
    }
    for (; i + 1 < count; i += 2)
        *out++ = static_cast<uint8_t>((((pixels[i] - 10) & 15) << 4) | ((pixels[i + 1] - 10) & 15));
    if (i < count) *out = static_cast<uint8_t>(((pixels[i] - 10) & 15) << 4);
}

// Eight pixels' low bits make one byte, the first pixel in the high bit: the multiply
// gathers bit 0 of byte k into bit 63 - k.
uint8_t packEightBits(uint64_t pixels) {
    return static_cast<uint8_t>(((pixels & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56);
}

void pack1(const uint8_t* pixels, uint32_t count, uint8_t* out) {
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8) *out++ = packEightBits(load8(pixels + i));
    if (i < count) {
        uint8_t b = 0;
        for (uint32_t k = 0; i + k < count; ++k) b = static_cast<uint8_t>(b | ((pixels[i + k] & 1) << (7 - k)));
        *out = b;
    }
}

struct Depth {
    uint8_t bitsPerPixel;
    uint16_t firstEntry;  // of the kit's colour table
    uint16_t entries;
    Packer pack;  // none: the bytes are the pixels
    // Added to every pixel before it is stored or packed: how an exact file's values are
    // brought to what the packers take (values from 10 on) or to the file's own.
    uint8_t rebase = 0;
};

bool depthFor(int16_t colorCount, Depth& depth) {
    switch (colorCount) {
        case 256: depth = {8, 0, 256, nullptr}; return true;
        case 16: depth = {4, 10, 16, pack4}; return true;
        case 2: depth = {1, 10, 2, pack1}; return true;
        default: return false;
    }
}

// An exact file takes the fewest bits that hold both its table and every value used
// (a value past the table still keeps its index); its table has count entries.
Depth exactDepth(uint32_t values, uint16_t count, uint8_t first) {
    const auto toPackers = static_cast<uint8_t>(10 - first), toOwn = static_cast<uint8_t>(-first);
    if (values <= 2) return {1, 0, count, pack1, toPackers};
    if (values <= 16) return {4, 0, count, pack4, toPackers};
    return {8, 0, count, nullptr, toOwn};
}

void writeHeaders(FileWriter& out, const Depth& depth, uint32_t width, uint32_t height, uint32_t padded) {
    uint32_t tableBytes = depth.entries * 4u;
    uint32_t imageBytes = padded * height;
    out.byte('B');
    out.byte('M');
    out.le32(kHeadersSize + tableBytes + imageBytes);
    out.le32(0);  // two reserved words
    out.le32(kHeadersSize + tableBytes);
    out.le32(kInfoHeaderSize);
    out.le32(width);
    out.le32(height);  // positive: rows bottom-up
    out.le16(1);       // planes
    out.le16(depth.bitsPerPixel);
    out.le32(0);  // no compression
    out.le32(imageBytes);
    out.le32(0);  // resolutions
    out.le32(0);
    // Colours used: 0 says the whole table of the depth.
    out.le32(depth.entries == 1u << depth.bitsPerPixel ? 0 : depth.entries);
    out.le32(0);  // important colours
}

// The file's rows run from the region's bottom row up; the padding is 0. Rows are made
// in the writer's block.
void writeRows(FileWriter& out, const Depth& depth, int16_t minx, int16_t maxx, int16_t miny,
               int16_t maxy, uint32_t padded) {
    auto width = static_cast<uint32_t>(maxx - minx + 1);
    const uint8_t* row = pwBufferRow(maxy) + static_cast<uint32_t>(minx);
    uint32_t rowBytes = bmpRowBytes(width, depth.bitsPerPixel);
    for (int32_t y = maxy; y >= miny; --y, row += pwState.stride) {
        uint8_t* to = out.room();
        if (depth.pack) {
            const uint8_t* pixels = row;
            if (depth.rebase) {
                rebasePixels(row, width, depth.rebase, pwState.lineBuffer);
                pixels = pwState.lineBuffer;
            }
            depth.pack(pixels, width, to);
        } else if (depth.rebase) {
            rebasePixels(row, width, depth.rebase, to);
        } else {
            std::memcpy(to, row, width);
        }
        std::memset(to + rowBytes, 0, padded - rowBytes);
        out.used(padded);
    }
}

// Both writers' file once their arguments are checked: headers, the table that
// writeTable(out) puts, the rows.
template <typename WriteTable>
int16_t writeBmpFile(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy, const Depth& depth, const char* path,
                     WriteTable writeTable) {
    auto width = static_cast<uint32_t>(maxx - minx + 1);
    auto height = static_cast<uint32_t>(maxy - miny + 1);
    uint32_t padded = bmpPaddedRow(bmpRowBytes(width, depth.bitsPerPixel));

    FileWriter out(path);
    if (!out.ok()) return PW_MAKE_FAILED;
    writeHeaders(out, depth, width, height, padded);
    writeTable(out);
    writeRows(out, depth, minx, maxx, miny, maxy, padded);
    if (out.commit()) return PW_OK;
    return PW_MAKE_FAILED;
}

void writeOwnTable(FileWriter& out, const PwColorTable& table) {
    for (uint16_t i = 0; i < table.count; ++i) {
        const ColorTriple& c = table.colors[i];
        const uint8_t entry[4] = {c.blue, c.green, c.red, 0};
        out.put(entry, sizeof entry);
    }
}

}  // namespace

int16_t pwMakeBmp(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy, int16_t colorCount,
                  const char* path) {
    // Every argument is checked before anything is created, so that a refused call
    // leaves an earlier file of that name as it was.
    Depth depth;
    if (!path || !depthFor(colorCount, depth) || !regionInActiveBuffer(minx, maxx, miny, maxy))
        return PW_MAKE_FAILED;
    return writeBmpFile(minx, maxx, miny, maxy, depth, path, [&depth](FileWriter& out) {
        out.put(pwState.colorTable + depth.firstEntry, depth.entries * sizeof(RGBQUAD));
    });
}

int16_t pwMakeBmpExact(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy, const PwColorTable* table,
                       const char* path) {
    if (!path || !usableColorTable(table) || !regionInActiveBuffer(minx, maxx, miny, maxy)) return PW_MAKE_FAILED;
    const auto first = static_cast<uint8_t>(table->first);
    const uint32_t values = std::max<uint32_t>(table->count, highestFileValue(minx, maxx, miny, maxy, first) + 1u);
    const Depth depth = exactDepth(values, table->count, first);
    return writeBmpFile(minx, maxx, miny, maxy, depth, path, [table](FileWriter& out) { writeOwnTable(out, *table); });
}
