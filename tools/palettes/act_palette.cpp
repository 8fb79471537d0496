// SPDX-License-Identifier: MIT
// Adobe colour tables (.act): 256 entries of red, green and blue bytes (768 bytes);
// a 772-byte file adds the count of entries used and the transparent entry (0xFFFF for
// none), each 16 bits big-endian. A palette of fewer than 256 entries is written in the
// long form, so that its count survives.
#include "palette.h"

namespace palettes {

namespace {

constexpr size_t kTableBytes = 768;
constexpr size_t kLongBytes = 772;
constexpr uint16_t kNoTransparent = 0xFFFF;

uint16_t big16(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

bool byteFault(size_t at, const std::string& what, std::string& why) {
    why = "byte " + std::to_string(at) + ": " + what;
    return false;
}

}  // namespace

bool readAct(const std::vector<uint8_t>& bytes, Palette& palette, std::string& why) {
    if (bytes.size() != kTableBytes && bytes.size() != kLongBytes) {
        why = "is " + std::to_string(bytes.size()) + " bytes long; an .act palette is 768 or 772";
        return false;
    }
    size_t count = kMostEntries;
    palette = {};
    if (bytes.size() == kLongBytes) {
        count = big16(bytes, kTableBytes);
        if (count == 0) return byteFault(kTableBytes, "the palette holds no entries", why);
        if (count > kMostEntries)
            return byteFault(kTableBytes, std::to_string(count) + " entries; a palette holds at most 256", why);
        const uint16_t transparent = big16(bytes, kTableBytes + 2);
        if (transparent != kNoTransparent && transparent >= count)
            return byteFault(kTableBytes + 2, "the transparent entry " + std::to_string(transparent) +
                                                  " is past the " + std::to_string(count) + " entries",
                             why);
        if (transparent != kNoTransparent) palette.transparent = transparent;
    }
    for (size_t k = 0; k < count; ++k) palette.colors.push_back({bytes[3 * k], bytes[3 * k + 1], bytes[3 * k + 2]});
    return true;
}

std::vector<uint8_t> actBytes(const Palette& palette) {
    const size_t count = palette.colors.size();
    std::vector<uint8_t> bytes(count == kMostEntries && !palette.transparent ? kTableBytes : kLongBytes, 0);
    for (size_t k = 0; k < count; ++k) {
        bytes[3 * k] = palette.colors[k].red;
        bytes[3 * k + 1] = palette.colors[k].green;
        bytes[3 * k + 2] = palette.colors[k].blue;
    }
    if (bytes.size() == kLongBytes) {
        const uint16_t transparent = palette.transparent.value_or(kNoTransparent);
        bytes[kTableBytes] = static_cast<uint8_t>(count >> 8);
        bytes[kTableBytes + 1] = static_cast<uint8_t>(count);
        bytes[kTableBytes + 2] = static_cast<uint8_t>(transparent >> 8);
        bytes[kTableBytes + 3] = static_cast<uint8_t>(transparent);
    }
    return bytes;
}

}  // namespace palettes
