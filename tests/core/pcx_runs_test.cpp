// SPDX-License-Identifier: MIT
// The PCX run-length decoder of scan lines, both ways it is done, against the coding rule
// written out plainly: streams of lone bytes, runs of every length (of zero too), counts
// in stretches of bytes from 192 up, lines that end inside a run, data that ends inside
// a code.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/pcx/pcx_lines.h"
#include "support/test_names.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What a decoder made of a stream: the line's bytes up to where it reached, that place,
// and the stream's bytes it used.
struct Decoded {
    Bytes line;
    uint32_t reached = 0;
    size_t used = 0;
};

// The rule: a byte below 192 is one pixel; any other is a count (its low six bits) of
// the next byte. Decoding stops once the line is full or the bytes run out, and a count
// whose value is missing is left unused.
Decoded ruleDecoding(const Bytes& in, uint32_t total) {
    Decoded d;
    while (d.line.size() < total && d.used < in.size()) {
        const uint8_t b = in[d.used];
        if (b < 0xC0) {
            d.line.push_back(b);
            ++d.used;
            continue;
        }
        if (d.used + 1 >= in.size()) break;
        d.line.insert(d.line.end(), b & 0x3Fu, in[d.used + 1]);
        d.used += 2;
    }
    d.reached = static_cast<uint32_t>(d.line.size());
    return d;
}

constexpr uint8_t kUntouched = 0x5A;

// Decodes with fn into a line of total bytes, a run's surplus and guard bytes after it,
// all set to kUntouched first.
template <class Fn>
Decoded decodeWith(Fn fn, const Bytes& in, uint32_t total, Bytes& room) {
    room.assign(total + pwcore::pcx::kLongestSurplus + 64, kUntouched);
    Decoded d;
    const uint8_t* end = fn(in.data(), in.data() + in.size(), room.data(), d.reached, total);
    d.used = static_cast<size_t>(end - in.data());
    d.line.assign(room.begin(), room.begin() + std::min<size_t>(d.reached, room.size()));
    return d;
}

// How often each kind of code comes, out of 100: the rest are lone bytes below 192.
struct StreamKind {
    const char* name;
    int runsOfOne, runsOfTwo, runsOfZero, longRuns;
    bool highValues;  // run values from 192 up, so that counts stand in stretches of such bytes
};

Bytes makeStream(const StreamKind& kind, uint32_t seed, size_t codes) {
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    Bytes out;
    for (size_t c = 0; c < codes; ++c) {
        const int pick = static_cast<int>(next() % 100);
        const auto value = static_cast<uint8_t>(kind.highValues ? 0xC0 + next() % 64 : next());
        int limit = kind.runsOfOne;
        if (pick < limit) {
            out.insert(out.end(), {0xC1, value});
        } else if (pick < (limit += kind.runsOfTwo)) {
            out.insert(out.end(), {0xC2, value});
        } else if (pick < (limit += kind.runsOfZero)) {
            out.insert(out.end(), {0xC0, value});
        } else if (pick < (limit += kind.longRuns)) {
            out.insert(out.end(), {static_cast<uint8_t>(0xC3 + next() % 61), value});
        } else {
            out.push_back(static_cast<uint8_t>(next() % 0xC0));
        }
    }
    return out;
}

class PcxRunDecoders : public ::testing::TestWithParam<StreamKind> {};

// Every stream is decoded into lines that it fills exactly, that end inside it at every
// remainder of sixteen (a run crossing the end leaves its surplus past it), and that it
// cannot fill; and is cut so that it ends inside a code.
TEST_P(PcxRunDecoders, GiveThePixelsTheRuleGivesAndWriteNothingPastTheirRun) {
    const Bytes whole = makeStream(GetParam(), 4242, 3000);
    const uint32_t all = static_cast<uint32_t>(ruleDecoding(whole, UINT32_MAX).line.size());
    Bytes room;
    for (size_t cut : {whole.size(), whole.size() - 1, whole.size() / 2 + 1})
        for (uint32_t total : {all, all / 2, all / 2 + 1, all / 2 + 7, all / 3 + 15, all + 40}) {
            const Bytes in(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut));
            const Decoded want = ruleDecoding(in, total);
            const std::string where = "a line of " + std::to_string(total) + " from " + std::to_string(cut) + " bytes";
            const Decoded got = decodeWith(pwcore::pcx::decodeRunsFrom, in, total, room);
            ASSERT_EQ(got.reached, want.reached) << where;
            ASSERT_EQ(got.used, want.used) << where;
            ASSERT_EQ(got.line, want.line) << where;
            for (size_t i = got.reached; i < room.size(); ++i)
                ASSERT_EQ(room[i], kUntouched) << where << ": byte " << i << " past the run was written";
        }
}

// The shuffling way alone stops short of the ends; the bytewise way finishes from there.
TEST_P(PcxRunDecoders, BySixteenThenBytewiseGiveWhatBytewiseAloneGives) {
    if (!pwcore::pcx::pcxVectorDecoderAvailable()) GTEST_SKIP() << "this processor has no byte shuffles";
    const Bytes in = makeStream(GetParam(), 77, 3000);
    const uint32_t total = static_cast<uint32_t>(ruleDecoding(in, UINT32_MAX).line.size()) - 5;
    Bytes room, alone;
    const Decoded bytewise = decodeWith(pwcore::pcx::decodeRunsBytewise, in, total, alone);
    const Decoded sixteen = decodeWith(pwcore::pcx::decodeRunsVector, in, total, room);
    ASSERT_GT(sixteen.used, in.size() / 2) << "the shuffling way stopped early";
    uint32_t reached = sixteen.reached;
    const uint8_t* end =
        pwcore::pcx::decodeRunsBytewise(in.data() + sixteen.used, in.data() + in.size(), room.data(), reached, total);
    EXPECT_EQ(reached, bytewise.reached);
    EXPECT_EQ(static_cast<size_t>(end - in.data()), bytewise.used);
    EXPECT_EQ(room, alone);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, PcxRunDecoders,
    ::testing::Values(StreamKind{"photo", 12, 4, 0, 1, false}, StreamKind{"lone bytes only", 0, 0, 0, 0, false},
                      StreamKind{"counts in stretches", 30, 20, 5, 2, true},
                      StreamKind{"runs of zero", 10, 5, 30, 0, true}, StreamKind{"long runs", 5, 5, 1, 50, false},
                      StreamKind{"every code a run", 40, 30, 10, 20, true}),
    pwtest::NameField{});

}  // namespace
