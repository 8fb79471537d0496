// SPDX-License-Identifier: MIT
#include "gif/gif_lzw.h"

#include <cstring>
#include <new>

namespace pwcore {
namespace {

constexpr uint32_t kMostCode = 4095;  // codes are 12 bits at most

// Packs codes low bit first; the width grows as the dictionary does.
class BitPacker {
public:
    explicit BitPacker(uint8_t* out) : out_(out), start_(out) {}
    void put(uint32_t code, uint32_t width) {
        bits_ |= uint64_t{code} << count_;
        count_ += width;
        // At most 12 + 7 bits wait: two bytes out whenever a byte is whole leaves room.
        while (count_ >= 8) {
            *out_++ = static_cast<uint8_t>(bits_);
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    size_t finish() {
        if (count_ > 0) *out_++ = static_cast<uint8_t>(bits_);
        bits_ = 0;
        count_ = 0;
        return static_cast<size_t>(out_ - start_);
    }

private:
    uint8_t* out_;
    uint8_t* start_;
    uint64_t bits_ = 0;
    uint32_t count_ = 0;
};

inline uint32_t slotOf(uint32_t key, int slotBits) { return (key * 2654435761u) >> (32 - slotBits); }

// The packed bytes as sub-blocks: a length byte before each 255 bytes or fewer, and the
// empty block after them.
size_t frame(const uint8_t* packed, size_t count, uint8_t* out) {
    uint8_t* o = out;
    for (size_t at = 0; at < count;) {
        const size_t n = count - at < 255 ? count - at : 255;
        *o++ = static_cast<uint8_t>(n);
        std::memcpy(o, packed + at, n);
        o += n;
        at += n;
    }
    *o++ = 0;
    return static_cast<size_t>(o - out);
}

}  // namespace

// Every index a code of at most 12 bits, a clear code in every 4093 codes or so, and the
// clear, the end code and a byte of framing in every 255.
size_t lzwRoom(size_t pixels) {
    const size_t codes = pixels + pixels / 2048 + 4;
    const size_t packed = codes * 12 / 8 + 2;
    return 1 + packed + packed / 255 + 2;
}

LzwCoder::LzwCoder() : slots_(new (std::nothrow) uint32_t[size_t{1} << kSlotBits]) {}

void LzwCoder::clear() { std::memset(slots_.get(), 0xFF, sizeof(uint32_t) << kSlotBits); }

uint8_t* LzwCoder::packedFor(size_t pixels) {
    const size_t room = lzwRoom(pixels);
    if (room > packedRoom_) {
        packed_.reset(new (std::nothrow) uint8_t[room]);
        packedRoom_ = packed_ ? room : 0;
    }
    return packed_.get();
}

// Codes widen once the next code to be made needs another bit; the table is emptied
// and a clear code sent when the next code would pass 4095.
size_t LzwCoder::code(const uint8_t* indices, size_t count, uint8_t bits, uint8_t* out) {
    const uint32_t minBits = bits < 2 ? 2 : bits;
    const uint32_t clearCode = 1u << minBits, endCode = clearCode + 1;
    const uint32_t mask = (1u << minBits) - 1;
    uint8_t* const packedBytes = slots_ ? packedFor(count) : nullptr;
    if (!packedBytes) return 0;
    BitPacker pack(packedBytes);
    uint32_t next = endCode + 1, width = minBits + 1, limit = 1u << width;
    const auto put = [&](uint32_t c) {
        pack.put(c, width);
        if (next >= limit) limit = 1u << ++width;
    };
    clear();
    put(clearCode);
    uint32_t* const slots = slots_.get();
    constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
    uint32_t current = indices[0] & mask;
    for (size_t i = 1; i < count; ++i) {
        const uint32_t pixel = indices[i] & mask;
        const uint32_t key = current << 8 | pixel;
        uint32_t s = slotOf(key, kSlotBits);
        uint32_t entry;
        while ((entry = slots[s]) != kEmpty && entry >> 12 != key) s = (s + 1) & kSlotMask;
        if (entry != kEmpty) {
            current = entry & 0xFFF;
            continue;
        }
        put(current);
        current = pixel;
        if (next >= kMostCode) {
            put(clearCode);
            next = endCode + 1;
            width = minBits + 1;
            limit = 1u << width;
            clear();
        } else {
            slots[s] = key << 12 | next++;
        }
    }
    put(current);
    put(endCode);
    const size_t packed = pack.finish();
    out[0] = static_cast<uint8_t>(minBits);
    return 1 + frame(packedBytes, packed, out + 1);
}

}  // namespace pwcore
