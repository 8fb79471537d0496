// SPDX-License-Identifier: MIT
#include "gif/gif_plan.h"

#include <bit>

namespace pwcore {

bool planGlobal(const GifTable& global, const GifPicture& frame, const RectUse& use, bool transparent, Encoding& e) {
    const bool* values = transparent ? use.changed : use.shown;
    bool taken[256] = {};
    e.local = false;
    e.transparent = kNoTransparent;
    for (int v = 0; v < 256; ++v) {
        if (!values[v]) continue;
        const int index = global.find(frame.keys[v]);
        if (index < 0) return false;
        e.map[v] = static_cast<uint8_t>(index);
        taken[index] = true;
    }
    if (!transparent) return true;
    for (int i = 0; i < global.size() && e.transparent < 0; ++i)
        if (!taken[i]) e.transparent = i;
    return e.transparent >= 0;
}

bool planLocal(const GifPicture& frame, const RectUse& use, bool transparent, Encoding& e) {
    const bool* values = transparent ? use.changed : use.shown;
    e.local = true;
    e.table.clear();
    for (int v = 0; v < 256; ++v)
        if (values[v]) e.map[v] = static_cast<uint8_t>(e.table.add(frame.keys[v]));
    e.transparent = transparent ? e.table.addUnlisted() : kNoTransparent;
    return !transparent || e.transparent >= 0;
}

// Codes start one bit wider than the table's bits (2 at least) and widen as the dictionary
// grows, so only the first codes are narrower in a smaller table. Counted generously: a
// yes costs only a second encoding, of which the smaller is kept.
bool localMayPay(uint8_t globalBits, uint8_t localBits, uint32_t codes) {
    const auto width = [](uint8_t bits, uint32_t k) {
        const uint32_t b = bits < 2 ? 2 : bits;
        const auto grown = static_cast<uint32_t>(std::bit_width((1u << b) + 1 + k));
        return grown > 12 ? 12 : (grown < b + 1 ? b + 1 : grown);
    };
    uint32_t savedBits = 0;
    for (uint32_t k = 0; k < codes && k < 4096; ++k) savedBits += width(globalBits, k) - width(localBits, k);
    return savedBits / 4 >= 3u << localBits;
}

}  // namespace pwcore
