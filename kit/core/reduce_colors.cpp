// Colour reduction: fits a decoded 256-colour picture into a shorter run of palette
// entries by merging the closest pair of used colours until few enough remain.
#include <cstring>

#include "pixelwren.h"

namespace {

// Working tables of this operation alone, rebuilt on every call.
uint16_t useCounts[256];
uint8_t remapTable[256];

uint16_t saturatingAdd(uint16_t a, uint16_t b) {
    uint32_t sum = uint32_t{a} + b;
    return sum > 0xFFFF ? uint16_t{0xFFFF} : static_cast<uint16_t>(sum);
}

uint32_t squaredDifference(uint8_t a, uint8_t b) {
    uint32_t d = a > b ? a - b : b - a;
    return d * d;
}

// Visits every pixel of the active buffer's clip rectangle, one row at a time. The
// rectangle is kept inside the buffer, so no byte outside it is touched.
template <typename RowFn>
void forEachClipRow(RowFn rowFn) {
    const PwState& s = pwState;
    if (!s.bits || s.width == 0 || s.height == 0) return;
    uint16_t maxX = s.clipMaxX < s.width ? s.clipMaxX : static_cast<uint16_t>(s.width - 1);
    uint16_t maxY = s.clipMaxY < s.height ? s.clipMaxY : static_cast<uint16_t>(s.height - 1);
    if (s.clipMinX > maxX || s.clipMinY > maxY) return;
    size_t columns = size_t{maxX} - s.clipMinX + 1;
    for (uint32_t y = s.clipMinY; y <= maxY; ++y) {
        uint8_t* row = s.bits + size_t{s.height - 1u - y} * s.stride + s.clipMinX;
        rowFn(row, columns);
    }
}

void countUses() {
    forEachClipRow([](const uint8_t* row, size_t columns) {
        for (size_t x = 0; x < columns; ++x) {
            uint16_t& c = useCounts[row[x]];
            if (c != 0xFFFF) ++c;
        }
    });
}

struct Pair {
    int a = -1, b = -1;
};

// The closest pair of used colours. Among pairs at the same distance the first found
// stays, unless the later pair's second member is used less than both of the best
// pair's members.
Pair closestPair(const ColorTriple* palette) {
    uint32_t best = UINT32_MAX;
    Pair pair;
    for (int i = 0; i < 255; ++i) {
        if (useCounts[i] == 0) continue;
        const ColorTriple& ci = palette[i];
        for (int j = i + 1; j < 256; ++j) {
            if (useCounts[j] == 0) continue;
            const ColorTriple& cj = palette[j];
            uint32_t d = squaredDifference(ci.red, cj.red);
            if (d > best) continue;
            d += squaredDifference(ci.green, cj.green);
            if (d > best) continue;
            d += squaredDifference(ci.blue, cj.blue);
            if (d < best) {
                best = d;
                pair = {i, j};
            } else if (d == best) {
                uint16_t fewer = useCounts[pair.a] < useCounts[pair.b] ? useCounts[pair.a]
                                                                       : useCounts[pair.b];
                if (useCounts[j] < fewer) pair = {i, j};
            }
        }
    }
    return pair;
}

// The member used more survives; on equal counts the higher index does.
void mergePair(Pair pair) {
    int survivor = useCounts[pair.a] > useCounts[pair.b] ? pair.a : pair.b;
    int loser = survivor == pair.a ? pair.b : pair.a;
    for (int k = 0; k < 256; ++k) {
        if (remapTable[k] != loser) continue;
        remapTable[k] = static_cast<uint8_t>(survivor);
        useCounts[survivor] = saturatingAdd(useCounts[survivor], useCounts[k]);
    }
    useCounts[loser] = 0;
}

// Packs the surviving colours from entry 0 in ascending order of their old index, then
// sends every merged index to its survivor's new place.
void packSurvivors(ColorTriple* palette) {
    int n = 0;
    for (int i = 0; i < 256; ++i) {
        if (useCounts[i] == 0) continue;
        remapTable[i] = static_cast<uint8_t>(n);
        palette[n++] = palette[i];
    }
    for (int k = 0; k < 256; ++k)
        if (useCounts[k] == 0) remapTable[k] = remapTable[remapTable[k]];
}

void placeRun(uint16_t base, int16_t count, ColorTriple* palette) {
    if (base == 0 || base >= 256 || count <= 0) return;
    size_t length = count > 256 - base ? size_t{256u - base} : static_cast<size_t>(count);
    std::memmove(palette + base, palette, length * sizeof(ColorTriple));
    std::memset(palette, 0, base * sizeof(ColorTriple));
    std::memset(palette + base + length, 0, (256 - base - length) * sizeof(ColorTriple));
}

void rewritePixels(uint8_t offset) {
    uint8_t translate[256];
    for (int i = 0; i < 256; ++i) translate[i] = static_cast<uint8_t>(remapTable[i] + offset);
    forEachClipRow([&translate](uint8_t* row, size_t columns) {
        for (size_t x = 0; x < columns; ++x) row[x] = translate[row[x]];
    });
}

}  // namespace

int16_t pwReduceColors(uint16_t base, int16_t count, ColorTriple* palette) {
    if (pwState.active < 0 || !palette) return 0;
    for (int i = 0; i < 256; ++i) {
        useCounts[i] = 0;
        remapTable[i] = static_cast<uint8_t>(i);
    }
    countUses();
    int16_t used = 0;
    for (uint16_t c : useCounts) used = static_cast<int16_t>(used + (c != 0));
    while (used > count) {
        Pair pair = closestPair(palette);
        if (pair.a < 0) break;  // a single colour left: nothing more to merge
        mergePair(pair);
        --used;
    }
    packSurvivors(palette);
    placeRun(base, count, palette);
    rewritePixels(static_cast<uint8_t>(base));
    return 0;
}
