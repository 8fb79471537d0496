// SPDX-License-Identifier: MIT
#include "bmp_rows.h"

#include <array>
#include <cstring>

namespace pwcore {
namespace {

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

// A whole byte at a time, then the pixels of a last partial byte.
void unpack1(const uint8_t* in, uint32_t width, uint8_t* out) {
    const uint32_t whole = width / 8;
    for (uint32_t i = 0; i < whole; ++i) std::memcpy(out + 8 * i, kBits[in[i]].data(), 8);
    for (uint32_t x = whole * 8; x < width; ++x) out[x] = kBits[in[whole]][x & 7];
}

// The two pixels of each byte of a 4-bit row, the top nibble first.
constexpr std::array<std::array<uint8_t, 2>, 256> kNibbles = [] {
    std::array<std::array<uint8_t, 2>, 256> table{};
    for (uint32_t v = 0; v < 256; ++v) table[v] = {static_cast<uint8_t>(v >> 4), static_cast<uint8_t>(v & 15)};
    return table;
}();

void unpack4(const uint8_t* in, uint32_t width, uint8_t* out) {
    const uint32_t pairs = width / 2;
    for (uint32_t i = 0; i < pairs; ++i) std::memcpy(out + 2 * i, kNibbles[in[i]].data(), 2);
    if (width & 1) out[width - 1] = in[pairs] >> 4;
}

// Blue, green, red in the file; red, green, blue in the image.
template <int Bytes>
void unpackBytes(const uint8_t* in, uint32_t width, uint8_t* out) {
    for (uint32_t x = 0; x < width; ++x, in += Bytes, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    }
}

template <int Bytes>
void unpackFields(const uint8_t* in, uint32_t width, const BmpField* fields, uint8_t* out) {
    for (uint32_t x = 0; x < width; ++x, in += Bytes, out += 3) {
        uint32_t pixel = uint32_t{in[0]} | uint32_t{in[1]} << 8;
        if constexpr (Bytes == 4) pixel |= uint32_t{in[2]} << 16 | uint32_t{in[3]} << 24;
        for (int k = 0; k < 3; ++k) {
            const BmpField& f = fields[k];
            out[k] = kWiden[f.bits][(pixel >> f.shift) & ((1u << f.bits) - 1)];
        }
    }
}

// 32 bits with red, green and blue in bytes 2, 1 and 0: moved as bytes.
bool bytewise32(const BmpHeader& h) {
    const BmpField* f = h.channels;
    return f[0].shift == 16 && f[1].shift == 8 && f[2].shift == 0 && f[0].bits == 8 && f[1].bits == 8 &&
           f[2].bits == 8;
}

void unpackRow(const BmpHeader& h, bool bytewise, const uint8_t* in, uint8_t* out) {
    switch (h.bitsPerPixel) {
    case 1: unpack1(in, h.width, out); break;
    case 4: unpack4(in, h.width, out); break;
    case 8: std::memcpy(out, in, h.width); break;
    case 16: unpackFields<2>(in, h.width, h.channels, out); break;
    case 24: unpackBytes<3>(in, h.width, out); break;
    default:
        if (bytewise)
            unpackBytes<4>(in, h.width, out);
        else
            unpackFields<4>(in, h.width, h.channels, out);
    }
}

}  // namespace

pw_result decodeBmpRows(Source& in, const BmpHeader& h, pw_image& image, uint8_t* row, Failure& failure) {
    const size_t padded = static_cast<size_t>(h.paddedRow());
    const size_t needed = static_cast<size_t>(h.rowBytes());
    const bool bytewise = h.bitsPerPixel == 32 && bytewise32(h);
    for (uint32_t k = 0; k < h.rows; ++k) {
        // The last row's padding may be missing; its pixels may not.
        const size_t got = in.read(row, padded);
        if (got < padded) std::memset(row + got, 0, padded - got);
        unpackRow(h, bytewise, row, imageRow(image, h.topDown ? k : h.rows - 1 - k));
        if (got < needed) {
            if (in.failed()) return failure.set(PW_ERROR_READ, "BMP: the input could not be read");
            return failure.set(PW_ERROR_TRUNCATED, "BMP: the pixel data ends after %u of %u rows", k, h.rows);
        }
    }
    return PW_OK;
}

}  // namespace pwcore
