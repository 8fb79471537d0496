// SPDX-License-Identifier: MIT
// Decoding 16, 24 and 32-bit BMP rows into full-colour rows: each stored row is read
// once (from the block in hand when it lies there whole) and its visible pixels are
// translated into red, green, blue.
#include "bmp_true_color.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "kit/core/little_endian.h"
#include "kit/core/opened_file.h"

namespace {

constexpr uint32_t kBitfields = 3, kAlphaBitfields = 6;
constexpr size_t kMasksAt = 54;  // right after the 40-byte part of the information header

// A field of n bits (1 to 8) scaled to 8 bits: v * 255 / (2^n - 1), rounded down, so
// that its top value is 255; Pillow scales so, and the decode matches it exactly.
constexpr std::array<std::array<uint8_t, 256>, 9> kWiden = [] {
    std::array<std::array<uint8_t, 256>, 9> t{};
    for (uint32_t n = 1; n <= 8; ++n)
        for (uint32_t v = 0; v < (1u << n); ++v) t[n][v] = static_cast<uint8_t>(v * 255 / ((1u << n) - 1));
    return t;
}();

// A field read from a pixel: its top 8 bits at most, scaled to 8.
struct Field {
    uint8_t shift, bits;
    uint8_t of(uint32_t pixel) const { return kWiden[bits][(pixel >> shift) & ((1u << bits) - 1)]; }
};

Field fieldOf(const BmpChannels& c, int k) {
    const uint8_t extra = c.bits[k] > 8 ? static_cast<uint8_t>(c.bits[k] - 8) : 0;
    return {static_cast<uint8_t>(c.shift[k] + extra), static_cast<uint8_t>(c.bits[k] - extra)};
}

bool fromMask(uint32_t mask, uint8_t bitsPerPixel, uint8_t& shift, uint8_t& bits) {
    if (mask == 0 || (bitsPerPixel < 32 && (mask >> bitsPerPixel) != 0)) return false;
    shift = static_cast<uint8_t>(std::countr_zero(mask));
    bits = static_cast<uint8_t>(std::popcount(mask));
    return (mask >> shift) == (bits == 32 ? ~0u : (1u << bits) - 1);  // one run of bits
}

void translate24Bytewise(const uint8_t* in, uint32_t count, uint8_t* out) {
    for (uint32_t i = 0; i < count; ++i, in += 3, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    }
}

#if defined(__x86_64__) || defined(__i386__)

// Four pixels at a time: sixteen bytes loaded, the first twelve turned around by threes
// and stored; the four after them are written again by the next step, so the steps stop
// where sixteen bytes would pass the row's end on either side.
__attribute__((target("ssse3"))) void translate24Vector(const uint8_t* in, uint32_t count, uint8_t* out) {
    const __m128i turn = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
    uint32_t i = 0;
    for (; i + 6 <= count; i += 4, in += 12, out += 12) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bytes, turn));
    }
    translate24Bytewise(in, count - i, out);
}

void translate24(const uint8_t* in, uint32_t count, uint8_t* out) {
    static const bool vector = __builtin_cpu_supports("ssse3");
    vector ? translate24Vector(in, count, out) : translate24Bytewise(in, count, out);
}

#else

void translate24(const uint8_t* in, uint32_t count, uint8_t* out) { translate24Bytewise(in, count, out); }

#endif

// 32 bits with blue, green, red in the low three bytes: the common layout, byte moves.
void translate32(const uint8_t* in, uint32_t count, uint8_t* out) {
    for (uint32_t i = 0; i < count; ++i, in += 4, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    }
}

template <int Bytes>
void translateFields(const uint8_t* in, uint32_t count, const Field* f, uint8_t* out) {
    for (uint32_t i = 0; i < count; ++i, in += Bytes, out += 3) {
        const uint32_t pixel = Bytes == 2 ? loadLe16(in) : loadLe32(in);
        out[0] = f[0].of(pixel);
        out[1] = f[1].of(pixel);
        out[2] = f[2].of(pixel);
    }
}

// Translates count visible pixels from a stored row's first visible one.
class RowTranslator {
public:
    RowTranslator(uint8_t bitsPerPixel, const BmpChannels& c) : bytes_(bitsPerPixel / 8) {
        for (int k = 0; k < 3; ++k) fields_[k] = fieldOf(c, k);
        byteMoves_ = bytes_ == 4 && c.shift[0] == 16 && c.shift[1] == 8 && c.shift[2] == 0 && c.bits[0] == 8 &&
                     c.bits[1] == 8 && c.bits[2] == 8;
    }
    void operator()(const uint8_t* row, uint32_t first, uint32_t count, uint8_t* out) const {
        const uint8_t* in = row + size_t{first} * bytes_;
        if (bytes_ == 3)
            translate24(in, count, out);
        else if (byteMoves_)
            translate32(in, count, out);
        else if (bytes_ == 2)
            translateFields<2>(in, count, fields_, out);
        else
            translateFields<4>(in, count, fields_, out);
    }

private:
    uint32_t bytes_;
    Field fields_[3];
    bool byteMoves_ = false;
};

}  // namespace

bool isBmpTrueColor(const BmpLayout& layout) {
    return layout.bitsPerPixel == 16 || layout.bitsPerPixel == 24 || layout.bitsPerPixel == 32;
}

bool readBmpChannels(const uint8_t* bytes, size_t count, const BmpLayout& layout, BmpChannels& channels) {
    const bool fields = layout.compression == kBitfields || layout.compression == kAlphaBitfields;
    if (layout.compression != 0 && !fields) return false;
    uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0};
    if (layout.bitsPerPixel == 16) masks[0] = 0x7C00, masks[1] = 0x3E0, masks[2] = 0x1F;
    if (fields) {
        if (layout.bitsPerPixel == 24 || layout.shortForm) return false;
        // An alpha mask follows in a header of 56 bytes or more, or with alpha bitfields.
        const bool alpha = layout.headerSize >= 56 || layout.compression == kAlphaBitfields;
        const size_t end = kMasksAt + (alpha ? 16 : 12);
        if (count < end) return false;
        for (int k = 0; k < (alpha ? 4 : 3); ++k) masks[k] = loadLe32(bytes + kMasksAt + 4 * k);
    }
    for (int k = 0; k < 3; ++k)
        if (!fromMask(masks[k], layout.bitsPerPixel, channels.shift[k], channels.bits[k])) return false;
    uint32_t seen = 0;
    for (uint32_t m : masks) {
        if (seen & m) return false;
        seen |= m;
    }
    return layout.bitsPerPixel == 32 || (masks[3] >> layout.bitsPerPixel) == 0;
}

void readBmpFullColor(ByteSource& in, const BmpLayout& layout, const BmpChannels& channels, uint32_t firstColumn,
                      uint32_t firstRow, FullColorPicture& full) {
    const uint32_t width = static_cast<uint32_t>(layout.width);
    const uint32_t height = layout.rows();
    const bool topDown = layout.height < 0;
    const uint32_t padded = bmpPaddedRow(width * (layout.bitsPerPixel / 8u));
    const RowTranslator translate(layout.bitsPerPixel, channels);
    // Stored rows before the first visible one: the rows below it, or above it top-down.
    const uint32_t before = topDown ? firstRow : height - (firstRow + full.height());
    in.skip(before * padded);
    for (uint32_t k = 0; k < full.height(); ++k) {
        uint8_t* out = topDown ? full.rowFromTop(k) : full.rowFromBottom(k);
        const uint8_t* row = in.current();
        if (in.available() >= padded) {
            in.take(padded);
        } else {
            in.copy(pwState.lineBuffer, padded);  // across two blocks, or cut short: zeros
            row = pwState.lineBuffer;
        }
        translate(row, firstColumn, full.width(), out);
    }
}

int16_t decodeBmpFullColor(const char* path, FullColorPicture& full) {
    return decodePicture(path, 0, [&full](ByteSource& in) -> int16_t {
        in.fill();
        const BmpLayout layout = readBmpLayout(in.current(), in.available());
        if (!layout.signature || !layout.complete || layout.tableBytes() < 0) return PW_SHOW_NOT_THIS_FORMAT;
        BmpChannels channels;
        if (!isBmpTrueColor(layout) || !readBmpChannels(in.current(), in.available(), layout, channels))
            return PW_SHOW_UNSUPPORTED;
        if (layout.width <= 0 || layout.oversized() || !full.allocate(static_cast<uint32_t>(layout.width), layout.rows()))
            return PW_SHOW_UNSUPPORTED;
        in.skipTo(layout.dataOffset);
        readBmpFullColor(in, layout, channels, 0, 0, full);
        return PW_OK;
    });
}
