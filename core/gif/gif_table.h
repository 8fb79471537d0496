// SPDX-License-Identifier: MIT
// A GIF colour table being put together: distinct colours, each at one index, in a table
// of a power of two entries (as GIF stores them), the unused ones black. Internal to the
// core (the kit's GIF writer shares it).
#pragma once

#include <cstdint>

namespace pwcore {

class GifTable {
public:
    void clear();
    uint16_t count() const { return count_; }
    // Entries the table takes in the file: the power of two that holds them, at least 2.
    uint16_t size() const;
    uint8_t bits() const;
    // The index of a colour (0xRRGGBB), or -1 when the table lacks it.
    int find(uint32_t key) const;
    // The index of the colour, added when missing; -1 when the table is full.
    int add(uint32_t key);
    // Takes one more entry that no colour is looked up at (the transparent index): its
    // index, or -1 when the table is full.
    int addUnlisted();
    // The table's size() entries as GIF stores them, red, green, blue: 3 x size() bytes.
    void putColors(uint8_t* out) const;

private:
    static constexpr int kSlots = 512;  // of the lookup, twice the most colours
    static int slotOf(uint32_t key) { return static_cast<int>((key * 2654435761u) >> 23); }

    uint32_t keys_[256];
    int16_t slots_[kSlots];  // index of the colour there, or -1
    uint16_t count_ = 0;
};

}  // namespace pwcore
