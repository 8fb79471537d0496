// SPDX-License-Identifier: MIT
// The flic player's own palette reduction: 256 colours into the 236 entries 10 to 245.
#include <bit>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kit/core/pixelwren.h"
#include "kit/core/start_state.h"
#include "flic_work.h"

ColorTriple flicPalette[256];
uint8_t flicRemap[256];
#ifdef PW_KIT_TEST_BUILD
FlicWork flicWork{};
#endif

namespace {

constexpr int kKept = 236;
constexpr int kFirstEntry = 10;

ColorTriple working[256];
uint8_t inUse[256];

// The search compares keys, not distances: a distance (at most 3 * 255^2, 18 bits) shifted
// above an 8-bit tag that falls as the index rises, so that the smallest key is the closest
// pair and, among equal distances, the later one. Anything out of the running holds kNoKey,
// above every real key.
constexpr int32_t kNoKey = std::numeric_limits<int32_t>::max();

int32_t keyOf(int32_t distance, int index) { return distance << 8 | (255 - index); }
int indexOf(int32_t key) { return 255 - (key & 0xFF); }
int32_t distanceOf(int32_t key) { return key >> 8; }

// The working colours laid out for the search, four indices to a 16-byte group: red and
// green as the two 16-bit halves of one word, blue alone in the low half of another.
alignas(16) int32_t redGreen[256];
alignas(16) int32_t blueOnly[256];
// Per index: its tag while it is in use, kNoKey once it has gone.
alignas(16) int32_t partnerTag[256];

// For each index, its closest partner above it among those in use, and the key of that pair
// tagged by the index itself (kNoKey when it has no partner or has gone). Colours never
// change while merging, so a row needs working out again only when its partner goes.
alignas(16) int32_t rowKey[256];
alignas(16) uint8_t rowPartner[256];

#if defined(__SSE2__)

__m128i smaller(__m128i a, __m128i b) {
    __m128i aAbove = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(aAbove, b), _mm_andnot_si128(aAbove, a));
}

int32_t smallestLane(__m128i v) {
    v = smaller(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = smaller(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(v);
}

__m128i group(const int32_t* table, int g) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(table) + g);
}

// The keys of colour i with the four indices of group g. The 16-bit differences stay within
// +-255, so one multiply-add per word gives the squares summed.
__m128i pairKeys(__m128i rg, __m128i b, int g) {
    __m128i dRG = _mm_sub_epi16(group(redGreen, g), rg);
    __m128i dB = _mm_sub_epi16(group(blueOnly, g), b);
    __m128i d = _mm_add_epi32(_mm_madd_epi16(dRG, dRG), _mm_madd_epi16(dB, dB));
    return _mm_or_si128(_mm_slli_epi32(d, 8), group(partnerTag, g));
}

// The smallest key of colour i with an index above it.
int32_t closestPartnerKey(int i) {
    // Masks for the group holding i: its lanes up to i itself are out of the running.
    alignas(16) static const int32_t kUpTo[4][4] = {
        {kNoKey, 0, 0, 0}, {kNoKey, kNoKey, 0, 0}, {kNoKey, kNoKey, kNoKey, 0}, {kNoKey, kNoKey, kNoKey, kNoKey}};
    const __m128i rg = _mm_set1_epi32(redGreen[i]);
    const __m128i b = _mm_set1_epi32(blueOnly[i]);
    int g = i >> 2;
    __m128i best = _mm_or_si128(pairKeys(rg, b, g), group(kUpTo[i & 3], 0));
    // Two running minimums, so that one's compare need not wait for the other's.
    __m128i other = _mm_set1_epi32(kNoKey);
    if (++g & 1) other = pairKeys(rg, b, g++);
    for (; g < 64; g += 2) {
        best = smaller(best, pairKeys(rg, b, g));
        other = smaller(other, pairKeys(rg, b, g + 1));
    }
    return smallestLane(smaller(best, other));
}

int32_t smallestRowKey() {
    __m128i best = group(rowKey, 0), other = group(rowKey, 1);
    for (int g = 2; g < 64; g += 2) {
        best = smaller(best, group(rowKey, g));
        other = smaller(other, group(rowKey, g + 1));
    }
    return smallestLane(smaller(best, other));
}

#else

int32_t squaredGap(int32_t word, int32_t other, int shift) {
    int32_t d = (word >> shift & 0xFFFF) - (other >> shift & 0xFFFF);
    return d * d;
}

int32_t closestPartnerKey(int i) {
    int32_t best = kNoKey;
    for (int j = i + 1; j < 256; ++j) {
        if (partnerTag[j] == kNoKey) continue;
        int32_t d = squaredGap(redGreen[j], redGreen[i], 0) + squaredGap(redGreen[j], redGreen[i], 16) +
                    squaredGap(blueOnly[j], blueOnly[i], 0);
        int32_t key = d << 8 | partnerTag[j];
        if (key < best) best = key;
    }
    return best;
}

int32_t smallestRowKey() {
    int32_t best = kNoKey;
    for (int32_t key : rowKey)
        if (key < best) best = key;
    return best;
}

#endif

void findPartner(int i) {
    int32_t key = closestPartnerKey(i);
    if (key == kNoKey) {
        rowKey[i] = kNoKey;
        return;
    }
    rowPartner[i] = static_cast<uint8_t>(indexOf(key));
    rowKey[i] = keyOf(distanceOf(key), i);
}

void layOutColors() {
    for (int k = 0; k < 256; ++k) {
        redGreen[k] = working[k].red | working[k].green << 16;
        blueOnly[k] = working[k].blue;
        partnerTag[k] = 255 - k;
    }
}

// The rows below `gone` that had it as their partner find another. A row that has gone, or
// has no partner left, holds kNoKey and stays as it is.
void findPartnersInPlaceOf(int gone) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(gone));
    for (int base = 0; base < gone; base += 16) {
        __m128i partners = _mm_load_si128(reinterpret_cast<const __m128i*>(rowPartner + base));
        unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(partners, wanted)));
        for (; hits != 0; hits &= hits - 1) {
            int i = base + std::countr_zero(hits);
            if (i < gone && rowKey[i] != kNoKey) findPartner(i);
        }
    }
#else
    for (int i = 0; i < gone; ++i)
        if (rowPartner[i] == gone && rowKey[i] != kNoKey) findPartner(i);
#endif
}

// The closest pair still in use; on equal distances the later pair wins, as a scan of
// every pair (i ascending, then j) that keeps the last best would find.
void closestPair(int& bi, int& bj) {
    bi = indexOf(smallestRowKey());
    bj = rowPartner[bi];
}

// The lower index goes into the higher one, which keeps its own colour.
void mergeInto(int gone, int kept) {
    for (uint8_t& target : flicRemap) target = target == gone ? static_cast<uint8_t>(kept) : target;
    inUse[gone] = 0;
    partnerTag[gone] = kNoKey;
    rowKey[gone] = kNoKey;
    findPartnersInPlaceOf(gone);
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

void resetFlicTables() {
    std::memset(flicPalette, 0, sizeof flicPalette);
    std::memset(flicRemap, 0, sizeof flicRemap);
    std::memset(working, 0, sizeof working);
    std::memset(inUse, 0, sizeof inUse);
    std::memset(redGreen, 0, sizeof redGreen);
    std::memset(blueOnly, 0, sizeof blueOnly);
    std::memset(partnerTag, 0, sizeof partnerTag);
    std::memset(rowKey, 0, sizeof rowKey);
    std::memset(rowPartner, 0, sizeof rowPartner);
}

const ColorTriple* reduceFlicPalette(uint16_t flags) {
    countFlicWork(&FlicWork::reductions);
    std::memcpy(working, flicPalette, sizeof working);
    std::memset(inUse, 1, sizeof inUse);
    for (int v = 0; v < 256; ++v) flicRemap[v] = static_cast<uint8_t>(v);
    if (flags & PW_NO_REDUCTION) return working + kFirstEntry;
    layOutColors();
    for (int i = 0; i < 255; ++i) findPartner(i);
    rowKey[255] = kNoKey;
    for (int live = 256; live > kKept; --live) {
        int bi = 0, bj = 1;
        closestPair(bi, bj);
        mergeInto(bi, bj);
    }
    packSurvivors();
    return working;
}
