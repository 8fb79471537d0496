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

// For each index, its closest partner above it among those in use, and their distance.
// Colours never change while merging, so a row needs working out again only when its
// partner goes.
uint32_t rowDistance[256];
uint8_t rowPartner[256];

constexpr uint32_t kNoPair = std::numeric_limits<uint32_t>::max();

void findPartner(int i) {
    uint32_t best = kNoPair;
    for (int j = i + 1; j < 256; ++j) {
        if (!inUse[j]) continue;
        uint32_t d = distance(working[i], working[j]);
        // Equal distances go to the later partner.
        if (d <= best) {
            best = d;
            rowPartner[i] = static_cast<uint8_t>(j);
        }
    }
    rowDistance[i] = best;
}

// The closest pair still in use; on equal distances the later pair wins, as a scan of
// every pair (i ascending, then j) that keeps the last best would find.
void closestPair(int& bi, int& bj) {
    uint32_t best = kNoPair;
    for (int i = 0; i < 255; ++i) {
        if (inUse[i] && rowDistance[i] != kNoPair && rowDistance[i] <= best) {
            best = rowDistance[i];
            bi = i;
        }
    }
    bj = rowPartner[bi];
}

// The lower index goes into the higher one, which keeps its own colour.
void mergeInto(int gone, int kept) {
    for (uint8_t& target : flicRemap)
        if (target == gone) target = static_cast<uint8_t>(kept);
    inUse[gone] = 0;
    for (int i = 0; i < gone; ++i)
        if (inUse[i] && rowPartner[i] == gone) findPartner(i);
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
    for (int i = 0; i < 255; ++i) findPartner(i);
    rowDistance[255] = kNoPair;
    for (int live = 256; live > kKept; --live) {
        int bi = 0, bj = 1;
        closestPair(bi, bj);
        mergeInto(bi, bj);
    }
    packSurvivors();
    return working;
}
