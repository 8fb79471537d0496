// SPDX-License-Identifier: MIT
#include "bmp_rows.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace pwcore {
namespace {

static_assert(std::endian::native == std::endian::little, "pixels are gathered into words");

// A field of n bits (1 to 8) widened to 8 bits as v * 255 / (2^n - 1), rounded down, so
// that its top value is 255: the kit's display and Pillow widen so.
constexpr std::array<std::array<uint8_t, 256>, 9> kWiden = [] {
    std::array<std::array<uint8_t, 256>, 9> table{};
    for (uint32_t n = 1; n <= 8; ++n)
        for (uint32_t v = 0; v < (1u << n); ++v) table[n][v] = static_cast<uint8_t>(v * 255 / ((1u << n) - 1));
    return table;
}();

// The eight pixels of each byte of a 1-bit row, leftmost (the top bit) first.
constexpr std::array<std::array<uint8_t, 8>, 256> kBits = [] {
    std::array<std::array<uint8_t, 8>, 256> table{};
    for (uint32_t v = 0; v < 256; ++v)
        for (uint32_t k = 0; k < 8; ++k) table[v][k] = static_cast<uint8_t>((v >> (7 - k)) & 1);
    return table;
}();

// The two pixels of each byte of a 4-bit row as a word, the top nibble in the low byte.
constexpr std::array<uint16_t, 256> kNibbles = [] {
    std::array<uint16_t, 256> table{};
    for (uint32_t v = 0; v < 256; ++v) table[v] = static_cast<uint16_t>((v >> 4) | (v & 15) << 8);
    return table;
}();

// The base added to every byte of a word at once: no byte carries, as 1 + base and
// 15 + base stay below 256.
constexpr uint64_t spread(uint8_t base) { return uint64_t{base} * 0x0101010101010101u; }

void unpack1(const uint8_t* row, uint32_t first, uint32_t count, uint8_t base, uint8_t* out) {
    const uint8_t* in = row + first / 8;
    const uint64_t add = spread(base);
    uint32_t i = 0;
    uint8_t eight[8];
    if (first & 7) {  // a first pixel inside a byte: the rest of that byte
        const uint32_t skip = first & 7, n = 8 - skip < count ? 8 - skip : count;
        const uint64_t pixels = std::bit_cast<uint64_t>(kBits[*in++]) + add;
        std::memcpy(eight, &pixels, 8);
        std::memcpy(out, eight + skip, n);
        i = n;
    }
    for (; i + 8 <= count; i += 8) {
        const uint64_t pixels = std::bit_cast<uint64_t>(kBits[*in++]) + add;
        std::memcpy(out + i, &pixels, 8);
    }
    if (i < count) {
        const uint64_t pixels = std::bit_cast<uint64_t>(kBits[*in]) + add;
        std::memcpy(eight, &pixels, 8);
        std::memcpy(out + i, eight, count - i);
    }
}

void unpack4(const uint8_t* row, uint32_t first, uint32_t count, uint8_t base, uint8_t* out) {
    const uint8_t* in = row + first / 2;
    uint32_t i = 0;
    if ((first & 1) && count > 0) out[i++] = static_cast<uint8_t>((*in++ & 15) + base);
#if defined(__SSE2__)
    // Sixteen stored bytes at a time: high and low nibbles apart, interleaved, plus base.
    const __m128i nibble = _mm_set1_epi8(0x0F), add = _mm_set1_epi8(static_cast<char>(base));
    for (; i + 32 <= count; i += 32, in += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i high = _mm_add_epi8(_mm_and_si128(_mm_srli_epi16(bytes, 4), nibble), add);
        const __m128i low = _mm_add_epi8(_mm_and_si128(bytes, nibble), add);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(high, low));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 16), _mm_unpackhi_epi8(high, low));
    }
#endif
    const uint64_t add64 = spread(base);
    for (; i + 8 <= count; i += 8, in += 4) {  // four stored bytes make one 8-byte store
        const uint64_t pixels = (uint64_t{kNibbles[in[0]]} | uint64_t{kNibbles[in[1]]} << 16 |
                                 uint64_t{kNibbles[in[2]]} << 32 | uint64_t{kNibbles[in[3]]} << 48) + add64;
        std::memcpy(out + i, &pixels, 8);
    }
    for (; i + 1 < count; i += 2) {
        const auto pair = static_cast<uint16_t>(kNibbles[*in++] + add64);
        std::memcpy(out + i, &pair, 2);
    }
    if (i < count) out[i] = static_cast<uint8_t>((*in >> 4) + base);
}

void unpack8(const uint8_t* row, uint32_t first, uint32_t count, uint8_t base, uint8_t* out) {
    if (base == 0) {
        std::memcpy(out, row + first, count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(row[first + i] + base);
}

// Blue, green, red in the file; red, green, blue out.
template <int Bytes>
void unpackBytes(const uint8_t* in, uint32_t count, uint8_t* out) {
    for (uint32_t x = 0; x < count; ++x, in += Bytes, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels at a time: sixteen bytes loaded, the first twelve turned around by threes
// and stored; the four after them are written again by the next step, so the steps stop
// where sixteen bytes would pass the row's end on either side.
__attribute__((target("ssse3"))) void unpack24Vector(const uint8_t* in, uint32_t count, uint8_t* out) {
    const __m128i turn = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
    uint32_t i = 0;
    for (; i + 6 <= count; i += 4, in += 12, out += 12) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bytes, turn));
    }
    unpackBytes<3>(in, count - i, out);
}
bool hasSsse3() { return __builtin_cpu_supports("ssse3"); }
#else
void unpack24Vector(const uint8_t* in, uint32_t count, uint8_t* out) { unpackBytes<3>(in, count, out); }
bool hasSsse3() { return false; }
#endif

template <int Bytes>
void unpackFields(const uint8_t* in, uint32_t count, const BmpField* fields, uint8_t* out) {
    const uint32_t masks[3] = {(1u << fields[0].bits) - 1, (1u << fields[1].bits) - 1, (1u << fields[2].bits) - 1};
    for (uint32_t x = 0; x < count; ++x, in += Bytes, out += 3) {
        uint32_t pixel = uint32_t{in[0]} | uint32_t{in[1]} << 8;
        if constexpr (Bytes == 4) pixel |= uint32_t{in[2]} << 16 | uint32_t{in[3]} << 24;
        for (int k = 0; k < 3; ++k) out[k] = kWiden[fields[k].bits][(pixel >> fields[k].shift) & masks[k]];
    }
}

// 32 bits with red, green and blue in bytes 2, 1 and 0: moved as bytes.
bool bytewise32(const BmpField* f) {
    return f[0].shift == 16 && f[1].shift == 8 && f[2].shift == 0 && f[0].bits == 8 && f[1].bits == 8 &&
           f[2].bits == 8;
}

}  // namespace

namespace {

// The forms of row, each as the unpacker calls it.
using Self = BmpRowUnpacker;
void rows1(const Self& u, const uint8_t* row, uint32_t first, uint32_t count, uint8_t* out) {
    unpack1(row, first, count, u.base(), out);
}
void rows4(const Self& u, const uint8_t* row, uint32_t first, uint32_t count, uint8_t* out) {
    unpack4(row, first, count, u.base(), out);
}
void rows8(const Self& u, const uint8_t* row, uint32_t first, uint32_t count, uint8_t* out) {
    unpack8(row, first, count, u.base(), out);
}
void rows16(const Self& u, const uint8_t* row, uint32_t first, uint32_t count, uint8_t* out) {
    unpackFields<2>(row + size_t{first} * 2, count, u.channels(), out);
}
void rows24(const Self&, const uint8_t* row, uint32_t first, uint32_t count, uint8_t* out) {
    unpackBytes<3>(row + size_t{first} * 3, count, out);
}
void rows24Vector(const Self&, const uint8_t* row, uint32_t first, uint32_t count, uint8_t* out) {
    unpack24Vector(row + size_t{first} * 3, count, out);
}
void rows32(const Self&, const uint8_t* row, uint32_t first, uint32_t count, uint8_t* out) {
    unpackBytes<4>(row + size_t{first} * 4, count, out);
}
void rows32Fields(const Self& u, const uint8_t* row, uint32_t first, uint32_t count, uint8_t* out) {
    unpackFields<4>(row + size_t{first} * 4, count, u.channels(), out);
}

}  // namespace

BmpRowUnpacker::BmpRowUnpacker(uint16_t bitsPerPixel, const BmpField* channels, uint8_t indexBase)
    : unpack_(rows8), base_(indexBase), channels_{} {
    switch (bitsPerPixel) {
    case 1: unpack_ = rows1; break;
    case 4: unpack_ = rows4; break;
    case 8: unpack_ = rows8; break;
    case 16: unpack_ = rows16; break;
    case 24: unpack_ = hasSsse3() ? rows24Vector : rows24; break;
    default: unpack_ = bytewise32(channels) ? rows32 : rows32Fields;
    }
    if (bitsPerPixel > 8) std::memcpy(channels_, channels, sizeof channels_);
}

namespace {

// Rows [from, rows) of the stored order get 0: the data ended before them.
void clearStoredRows(const BmpHeader& h, pw_image& image, uint32_t from) {
    for (uint32_t k = from; k < h.rows; ++k)
        std::memset(imageRow(image, h.topDown ? k : h.rows - 1 - k), 0, rowBytes(image));
}

pw_result endedAfter(Source& in, const BmpHeader& h, uint32_t rows, Failure& failure) {
    if (in.failed()) return failure.set(PW_ERROR_READ, "BMP: the input could not be read");
    return failure.set(PW_ERROR_TRUNCATED, "BMP: the pixel data ends after %u of %u rows", rows, h.rows);
}

// 8-bit rows are the pixels as stored: read straight into the image's rows.
pw_result readBmpRows8(Source& in, const BmpHeader& h, pw_image& image, Failure& failure) {
    const size_t needed = static_cast<size_t>(h.rowBytes());
    uint8_t* first = imageRow(image, h.topDown ? 0 : h.rows - 1);
    const ptrdiff_t step = h.topDown ? static_cast<ptrdiff_t>(image.stride) : -static_cast<ptrdiff_t>(image.stride);
    const size_t done = in.readRows(first, step, needed, static_cast<size_t>(h.paddedRow()) - needed, h.rows);
    if (done == h.rows) return PW_OK;
    clearStoredRows(h, image, static_cast<uint32_t>(done) + 1);
    return endedAfter(in, h, static_cast<uint32_t>(done), failure);
}

}  // namespace

pw_result decodeBmpRows(Source& in, const BmpHeader& h, pw_image& image, uint8_t* row, Failure& failure) {
    if (h.bitsPerPixel == 8) return readBmpRows8(in, h, image, failure);
    const size_t padded = static_cast<size_t>(h.paddedRow());
    const size_t needed = static_cast<size_t>(h.rowBytes());
    const BmpRowUnpacker unpack(h);
    for (uint32_t k = 0; k < h.rows; ++k) {
        uint8_t* out = imageRow(image, h.topDown ? k : h.rows - 1 - k);
        // A row that lies whole in the bytes in hand is unpacked from there.
        in.fill();
        if (in.available() >= padded) {
            unpack(in.current(), 0, h.width, out);
            in.take(padded);
            continue;
        }
        // The last row's padding may be missing; its pixels may not.
        const size_t got = in.read(row, padded);
        if (got < padded) std::memset(row + got, 0, padded - got);
        unpack(row, 0, h.width, out);
        if (got < needed) {
            clearStoredRows(h, image, k + 1);
            return endedAfter(in, h, k, failure);
        }
    }
    return PW_OK;
}

}  // namespace pwcore
