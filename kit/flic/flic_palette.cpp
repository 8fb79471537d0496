// The flic player's own palette reduction: 256 colours into the 236 entries 10 to 245.
#include <cstring>
#include <limits>

#include "kit/core/pixelwren.h"

ColorTriple flicPalette[256];
uint8_t flicRemap[256];

namespace {

constexpr int kKept = 236;
constexpr int kFirstEntry = 10;

ColorTriple working[256];
uint8_t inUse[256];

uint32_t squaredGap(uint8_t a, uint8_t b) {
    uint32_t d = a > b ? a - b : b - a;
    return d * d;
}

uint32_t distance(const ColorTriple& a, const ColorTriple& b) {
    return squaredGap(a.red, b.red) + squaredGap(a.green, b.green) + squaredGap(a.blue, b.blue);
}

// The closest pair still in use; on equal distances the later pair wins.
void closestPair(int& bi, int& bj) {
    uint32_t best = std::numeric_limits<uint32_t>::max();
    for (int i = 0; i < 255; ++i) {
        if (!inUse[i]) continue;
        for (int j = i + 1; j < 256; ++j) {
            if (!inUse[j]) continue;
            uint32_t d = distance(working[i], working[j]);
            if (d <= best) {
                best = d;
                bi = i;
                bj = j;
            }
        }
    }
}

// The lower index goes into the higher one, which keeps its own colour.
void mergeInto(int gone, int kept) {
    for (uint8_t& target : flicRemap)
        if (target == gone) target = static_cast<uint8_t>(kept);
    inUse[gone] = 0;
}

// Moves the survivors to the front of the working palette and points every index at its
// survivor's new place, offset to the first entry the kit gives a picture.
void packSurvivors() {
    int n = 0;
    for (int k = 0; k < 256; ++k) {
        if (!inUse[k]) continue;
        flicRemap[k] = static_cast<uint8_t>(n);
        working[n++] = working[k];
    }
    for (int k = 0; k < 256; ++k)
        if (!inUse[k]) flicRemap[k] = flicRemap[flicRemap[k]];
    for (uint8_t& target : flicRemap) target = static_cast<uint8_t>(target + kFirstEntry);
}

}  // namespace

const ColorTriple* reduceFlicPalette(uint16_t flags) {
    std::memcpy(working, flicPalette, sizeof working);
    std::memset(inUse, 1, sizeof inUse);
    for (int v = 0; v < 256; ++v) flicRemap[v] = static_cast<uint8_t>(v);
    if (flags & PW_NO_REDUCTION) return working + kFirstEntry;
    for (int live = 256; live > kKept; --live) {
        int bi = 0, bj = 1;
        closestPair(bi, bj);
        mergeInto(bi, bj);
    }
    packSurvivors();
    return working;
}
