// SPDX-License-Identifier: MIT
#include "gif/gif_table.h"

#include <bit>
#include <cstring>

namespace pwcore {

// Collects distinct colours in the order added and finds them through a hash table with linear
// probing. clear() must run before the first find() or add(), since it alone marks the slots
// empty; at most 256 of 512 slots fill, so probes end.
void GifTable::clear() {
    count_ = 0;
    std::memset(slots_, 0xFF, sizeof slots_);
}

// 5 colours give 8 entries and 3 bits; an empty table still gives 2 entries and 1 bit.
uint16_t GifTable::size() const { return std::bit_ceil(count_ < 2 ? 2u : unsigned{count_}); }

uint8_t GifTable::bits() const { return static_cast<uint8_t>(std::countr_zero(unsigned{size()})); }

int GifTable::find(uint32_t key) const {
    for (int s = slotOf(key);; s = (s + 1) & (kSlots - 1)) {
        const int index = slots_[s];
        if (index < 0) return -1;
        if (keys_[index] == key) return index;
    }
}

int GifTable::add(uint32_t key) {
    int s = slotOf(key);
    for (; slots_[s] >= 0; s = (s + 1) & (kSlots - 1))
        if (keys_[slots_[s]] == key) return slots_[s];
    if (count_ == 256) return -1;
    keys_[count_] = key;
    slots_[s] = static_cast<int16_t>(count_);
    return count_++;
}

// No slot points to this entry, so find() cannot return it for black, although its key is 0.
int GifTable::addUnlisted() {
    if (count_ == 256) return -1;
    keys_[count_] = 0;
    return count_++;
}

void GifTable::putColors(uint8_t* out) const {
    const uint16_t entries = size();
    for (uint16_t i = 0; i < entries; ++i, out += 3) {
        const uint32_t key = i < count_ ? keys_[i] : 0;
        out[0] = static_cast<uint8_t>(key >> 16);
        out[1] = static_cast<uint8_t>(key >> 8);
        out[2] = static_cast<uint8_t>(key);
    }
}

}  // namespace pwcore
