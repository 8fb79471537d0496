// SPDX-License-Identifier: MIT
// Colour reduction: fits a decoded 256-colour picture into a shorter run of palette
// entries by merging the closest pair of used colours until few enough remain.
#include <cstring>

#include "pixelwren.h"
#include "start_state.h"

namespace {

// Working tables of this operation alone, rebuilt on every call.
uint16_t useCounts[256];
uint8_t remapTable[256];

uint16_t saturatingAdd(uint16_t a, uint16_t b) {
    uint32_t sum = uint32_t{a} + b;
    return sum > 0xFFFF ? uint16_t{0xFFFF} : static_cast<uint16_t>(sum);
}

// Visits every pixel of the active buffer's clip rectangle, one row at a time. The
// rectangle is kept inside the buffer, so no byte outside it is touched. A rectangle
// as wide as the buffer is one run of bytes, visited as a single row.
template <typename RowFn>
void forEachClipRow(RowFn rowFn) {
    const PwState& s = pwState;
    if (!s.bits || s.width == 0 || s.height == 0) return;
    uint16_t maxX = s.clipMaxX < s.width ? s.clipMaxX : static_cast<uint16_t>(s.width - 1);
    uint16_t maxY = s.clipMaxY < s.height ? s.clipMaxY : static_cast<uint16_t>(s.height - 1);
    if (s.clipMinX > maxX || s.clipMinY > maxY) return;
    size_t columns = size_t{maxX} - s.clipMinX + 1;
    uint8_t* lowest = pwBufferRow(maxY) + s.clipMinX;
    size_t rows = size_t{maxY} - s.clipMinY + 1;
    if (columns == s.stride) {
        rowFn(lowest, columns * rows);
        return;
    }
    for (size_t r = 0; r < rows; ++r) rowFn(lowest + r * s.stride, columns);
}

// Counting into eight tables, one per byte of a word, so that a run of one colour does
// not wait on its own counter's last store; a word of eight equal pixels (a flat
// picture's runs) is counted at once. The counts are summed and saturated after.
void countUses() {
    uint32_t counts[8][256] = {};
    forEachClipRow([&counts](const uint8_t* row, size_t length) {
        size_t x = 0;
        for (; x + 8 <= length; x += 8) {
            uint64_t word;
            std::memcpy(&word, row + x, 8);
            if (word == (word & 0xFF) * 0x0101010101010101ull) {
                counts[0][word & 0xFF] += 8;
                continue;
            }
            ++counts[0][word & 0xFF];
            ++counts[1][(word >> 8) & 0xFF];
            ++counts[2][(word >> 16) & 0xFF];
            ++counts[3][(word >> 24) & 0xFF];
            ++counts[4][(word >> 32) & 0xFF];
            ++counts[5][(word >> 40) & 0xFF];
            ++counts[6][(word >> 48) & 0xFF];
            ++counts[7][word >> 56];
        }
        for (; x < length; ++x) ++counts[0][row[x]];
    });
    // Adding one at a time with saturation gives the true count, capped.
    for (int i = 0; i < 256; ++i) {
        uint64_t total = 0;
        for (const auto& table : counts) total += table[i];
        useCounts[i] = total > 0xFFFF ? uint16_t{0xFFFF} : static_cast<uint16_t>(total);
    }
}

struct Pair {
    int a = -1, b = -1;
};

// The search for the closest pair. Colours never change and a merge only takes one
// colour out of use, so every used colour keeps the distance to its nearest used
// neighbour, and a merge recomputes only the neighbours that were nearest to the
// colour it took out. The pair chosen is exactly the one that a scan of all pairs in
// order (lower i, then lower j) chooses.
class PairSearch {
public:
    explicit PairSearch(const ColorTriple* palette) {
        for (int i = 0; i < 256; ++i) {
            red_[i] = palette[i].red;
            green_[i] = palette[i].green;
            blue_[i] = palette[i].blue;
            outOfUse_[i] = useCounts[i] == 0 ? kOutOfUse : 0;
        }
        for (int i = 0; i < 256; ++i)
            if (!outOfUse_[i]) nearest_[i] = nearestTo(i);
    }

    Pair closest() const {
        uint32_t best = kOutOfUse;
        for (int i = 0; i < 256; ++i)
            if (!outOfUse_[i] && nearest_[i] < best) best = nearest_[i];
        if (best >= kOutOfUse) return {};
        // Among the pairs at that distance, in scan order, the first stays unless a
        // later pair's second member is used less than both members of the one held.
        Pair pair;
        for (int i = 0; i < 255; ++i) {
            if (outOfUse_[i] || nearest_[i] != best) continue;
            for (int j = i + 1; j < 256; ++j) {
                if (outOfUse_[j] || nearest_[j] != best || distance(i, j) != best) continue;
                if (pair.a < 0) {
                    pair = {i, j};
                    continue;
                }
                uint16_t fewer = useCounts[pair.a] < useCounts[pair.b] ? useCounts[pair.a] : useCounts[pair.b];
                if (useCounts[j] < fewer) pair = {i, j};
            }
        }
        return pair;
    }

    void takeOutOfUse(int loser) {
        outOfUse_[loser] = kOutOfUse;
        for (int i = 0; i < 256; ++i)
            if (!outOfUse_[i] && nearest_[i] == distance(i, loser)) nearest_[i] = nearestTo(i);
    }

private:
    // Added to the distance of a colour out of use; larger than any real distance
    // (3 x 255 x 255), so that such a colour is never nearest.
    static constexpr uint32_t kOutOfUse = 0x40000000;

    uint32_t distance(int i, int j) const {
        int32_t dr = red_[i] - red_[j], dg = green_[i] - green_[j], db = blue_[i] - blue_[j];
        return static_cast<uint32_t>(dr * dr + dg * dg + db * db);
    }

    // A square of a difference of two components: at most 255 x 255, so its low 16
    // bits are all of it, and 16-bit lanes compute it.
    static uint32_t square(int16_t d) { return static_cast<uint16_t>(d * d); }

    // The distance from colour i to the nearest other colour in use; one straight loop
    // over all 256, the colour itself and those out of use made too far to count.
    uint32_t nearestTo(int i) {
        const int16_t r = red_[i], g = green_[i], b = blue_[i];
        const uint32_t own = outOfUse_[i];
        outOfUse_[i] = kOutOfUse;
        uint32_t nearest = UINT32_MAX;
        for (int j = 0; j < 256; ++j) {
            uint32_t d = square(static_cast<int16_t>(red_[j] - r)) + square(static_cast<int16_t>(green_[j] - g)) +
                         square(static_cast<int16_t>(blue_[j] - b)) + outOfUse_[j];
            nearest = d < nearest ? d : nearest;
        }
        outOfUse_[i] = own;
        return nearest;
    }

    int16_t red_[256], green_[256], blue_[256];
    uint32_t outOfUse_[256];
    uint32_t nearest_[256] = {};
};

// The member used more survives; on equal counts the higher index does.
int mergePair(Pair pair) {
    int survivor = useCounts[pair.a] > useCounts[pair.b] ? pair.a : pair.b;
    int loser = survivor == pair.a ? pair.b : pair.a;
    for (int k = 0; k < 256; ++k) {
        if (remapTable[k] != loser) continue;
        remapTable[k] = static_cast<uint8_t>(survivor);
        useCounts[survivor] = saturatingAdd(useCounts[survivor], useCounts[k]);
    }
    useCounts[loser] = 0;
    return loser;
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

// The new value of every pair of neighbouring pixels, so that the rewrite looks up two
// pixels at a time.
uint16_t pairTable[65536];

void rewritePixels(uint8_t offset) {
    uint8_t translate[256];
    for (int i = 0; i < 256; ++i) translate[i] = static_cast<uint8_t>(remapTable[i] + offset);
    // Each byte of a pair is translated where it stands, so the byte order of the
    // 16-bit value does not matter.
    for (int high = 0; high < 256; ++high) {
        const auto top = static_cast<uint16_t>(translate[high] << 8);
        uint16_t* out = pairTable + high * 256;
        for (int low = 0; low < 256; ++low) out[low] = static_cast<uint16_t>(top | translate[low]);
    }
    forEachClipRow([&translate](uint8_t* row, size_t length) {
        size_t x = 0;
        // Each pair is loaded and stored on its own: gathering four narrow results
        // into one wide store stalls on the way through memory.
        for (; x + 8 <= length; x += 8) {
            uint16_t a, b, c, d;
            std::memcpy(&a, row + x, 2);
            std::memcpy(&b, row + x + 2, 2);
            std::memcpy(&c, row + x + 4, 2);
            std::memcpy(&d, row + x + 6, 2);
            a = pairTable[a];
            b = pairTable[b];
            c = pairTable[c];
            d = pairTable[d];
            std::memcpy(row + x, &a, 2);
            std::memcpy(row + x + 2, &b, 2);
            std::memcpy(row + x + 4, &c, 2);
            std::memcpy(row + x + 6, &d, 2);
        }
        for (; x < length; ++x) row[x] = translate[row[x]];
    });
}

}  // namespace

void resetReductionTables() {
    std::memset(useCounts, 0, sizeof useCounts);
    std::memset(remapTable, 0, sizeof remapTable);
    std::memset(pairTable, 0, sizeof pairTable);
}

int16_t pwReduceColors(uint16_t base, int16_t count, ColorTriple* palette) {
    if (pwState.active < 0 || !palette) return PW_OK;
    for (int i = 0; i < 256; ++i) remapTable[i] = static_cast<uint8_t>(i);
    countUses();
    int16_t used = 0;
    for (uint16_t c : useCounts) used = static_cast<int16_t>(used + (c != 0));
    if (used > count) {
        PairSearch search(palette);
        while (used > count) {
            Pair pair = search.closest();
            if (pair.a < 0) break;  // a single colour left: nothing more to merge
            search.takeOutOfUse(mergePair(pair));
            --used;
        }
    }
    packSurvivors(palette);
    placeRun(base, count, palette);
    rewritePixels(static_cast<uint8_t>(base));
    return PW_OK;
}
