// SPDX-License-Identifier: MIT
// Palette chunks of only the entries that changed, in the skip and count packets of
// types 4 and 11, and the 6-bit components of an FLI file.
#include <array>

#include "flic/flic_encode.h"
#include "flic/flic_format.h"

namespace pwcore::flic {

namespace {

constexpr int distance(int a, int b) { return a > b ? a - b : b - a; }

struct SixBitTables {
    std::array<int8_t, 256> exact;
    std::array<uint8_t, 256> nearest;
};

constexpr SixBitTables makeSixBitTables() {
    SixBitTables t{};
    t.exact.fill(-1);
    for (int v = 0; v < 64; ++v) t.exact[widenSixBit(static_cast<uint8_t>(v))] = static_cast<int8_t>(v);
    for (int c = 0; c < 256; ++c) {
        int best = 0;
        for (int v = 1; v < 64; ++v)
            if (distance(widenSixBit(static_cast<uint8_t>(v)), c) < distance(widenSixBit(static_cast<uint8_t>(best)), c))
                best = v;
        t.nearest[static_cast<size_t>(c)] = static_cast<uint8_t>(best);
    }
    return t;
}

constexpr SixBitTables kSixBit = makeSixBitTables();

void putColor(const Rgb& c, Bytes& out) {
    out.push_back(c.red);
    out.push_back(c.green);
    out.push_back(c.blue);
}

}  // namespace

int sixBitExact(uint8_t c) { return kSixBit.exact[c]; }
uint8_t sixBitNearest(uint8_t c) { return kSixBit.nearest[c]; }

bool encodeColors(const Rgb* before, const Rgb* now, Bytes& out) {
    out.clear();
    out.resize(2);
    uint16_t packets = 0;
    unsigned next = 0;  // the entry after the last packet
    for (unsigned i = 0; i < 256; ++i) {
        if (before && before[i] == now[i]) continue;
        unsigned end = i + 1;
        while (end < 256 && !(before && before[end] == now[end])) ++end;
        // An unchanged entry costs three bytes to repeat and a new packet two: none is
        // repeated. Skips stay below 256, as no gap is longer than the palette.
        out.push_back(static_cast<uint8_t>(i - next));
        out.push_back(static_cast<uint8_t>(end - i));  // 256 is written as 0
        for (unsigned k = i; k < end; ++k) putColor(now[k], out);
        ++packets;
        next = end;
        i = end - 1;
    }
    if (packets == 0) {
        out.clear();
        return false;
    }
    out[0] = static_cast<uint8_t>(packets);
    out[1] = static_cast<uint8_t>(packets >> 8);
    return true;
}

}  // namespace pwcore::flic
