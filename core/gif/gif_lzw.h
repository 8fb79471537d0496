// SPDX-License-Identifier: MIT
// GIF's LZW coding of one image's indices: the code size byte, the codes packed low bit
// first in sub-blocks of at most 255 bytes, and the empty block that ends them. The
// dictionary starts again with a clear code once its 4096 codes are spoken for. Each
// coder owns its code table, so coders on different threads share nothing. Internal to
// the core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pwcore {

// The most bytes coding `pixels` indices can give, framing included.
size_t lzwRoom(size_t pixels);

class LzwCoder {
public:
    LzwCoder();
    bool ok() const { return slots_ != nullptr; }  // false when the table's memory was not had
    // Codes count indices (each below 1 << bits, bits 1 to 8) into out, which has room for
    // lzwRoom(count) bytes; gives the bytes written, or 0 when memory failed. count is
    // at least 1.
    size_t code(const uint8_t* indices, size_t count, uint8_t bits, uint8_t* out);

private:
    // An open-addressing table of (prefix code, index) -> code, four times the codes a
    // dictionary can hold, so that most looks end at the first slot.
    static constexpr int kSlotBits = 14;
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    std::unique_ptr<uint32_t[]> slots_;  // key << 12 | code, or kEmpty
    std::unique_ptr<uint8_t[]> packed_;  // the codes before framing
    size_t packedRoom_ = 0;

    void clear();
    uint8_t* packedFor(size_t pixels);
};

}  // namespace pwcore
