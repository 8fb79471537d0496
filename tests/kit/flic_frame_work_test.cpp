// SPDX-License-Identifier: MIT
// A frame's work follows its bytes: however many palette chunks it holds, the reduction
// runs once, and a black chunk writes only where something was drawn since the last; the picture
// and the palette at the end of the frame are those that each chunk taken in turn gives.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "kit/flic/flic_work.h"
#include "support/flic_env.h"

namespace {

using namespace pwtest::flic;

constexpr uint16_t kWidth = 16, kHeight = 8;
constexpr uint16_t kBlack = 13, kColor256 = 4, kColor64 = 11, kWordDelta = 7, kByteDelta = 12, kLiteral = 16;

using Rgb = std::array<uint8_t, 3>;
using Palette = std::array<Rgb, 256>;

Palette greyPalette() {
    Palette grey{};
    for (int v = 0; v < 256; ++v) grey[v] = {uint8_t(v), uint8_t(v), uint8_t(v)};
    return grey;
}

// Every entry given, as one 256-colour chunk: the colours a run of chunks ended with.
Bytes wholePalette(const Palette& palette) {
    std::vector<uint8_t> rgb;
    for (const Rgb& c : palette) rgb.insert(rgb.end(), c.begin(), c.end());
    return chunk(kColor256, colors({{0, rgb}}));
}

Bytes literalPicture() {
    Bytes values;
    for (int p = 0; p < kWidth * kHeight; ++p) values.push_back(static_cast<uint8_t>(p * 37 + 11));
    return chunk(kLiteral, values);
}

// A type 12 delta that writes `value` in four pixels of row `y`, from column 3.
Bytes fourPixels(uint16_t y, uint8_t value) {
    Bytes data;
    put16(data, y);
    put16(data, 1);                // one line
    data += {1, 3, 4, value, value, value, value};  // one packet: skip 3, copy 4
    return chunk(kByteDelta, data);
}

// A type 7 delta that writes, in every row, the last column's pixel and the first pair.
Bytes firstPairAndLastPixel(uint8_t value) {
    Bytes data;
    put16(data, kHeight);  // lines
    for (int y = 0; y < kHeight; ++y) {
        put16(data, 0x8000 | value);  // the last column's pixel
        put16(data, 1);               // one packet: skip 0, one pair
        data += {0, 1, value, value};
    }
    return chunk(kWordDelta, data);
}

// What one played frame leaves: the buffer, the translation and entries 10 to 245.
struct FrameEnd {
    std::vector<uint8_t> pixels;
    std::array<uint8_t, 256> remap;
    std::vector<Rgb> entries;
    FlicWork work;  // done while the frame played
};

FrameEnd play(const std::vector<Bytes>& frames, uint16_t flags, int played) {
    pwtest::FlicKit kit(kWidth, kHeight);
    FlicContext ctx =
        kit.open(file(header(kFlc, static_cast<uint16_t>(frames.size()), kWidth, kHeight), frames));
    const FlicWork before = flicWorkDone();
    EXPECT_EQ(pwFlicPlayFrames(&ctx, static_cast<uint16_t>(frames.size()), flags | PW_NO_DELAY), played);
    FrameEnd end{};
    const FlicWork after = flicWorkDone();
    end.work = {after.reductions - before.reductions, after.clears - before.clears,
                after.blackPixels - before.blackPixels};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) end.pixels.push_back(kit.pixel(x, y));
    std::copy(std::begin(flicRemap), std::end(flicRemap), end.remap.begin());
    for (int i = 10; i < 246; ++i) {
        const PALETTEENTRY& e = pwState.logPalette.palPalEntry[i];
        end.entries.push_back({e.peRed, e.peGreen, e.peBlue});
    }
    pwFlicClose(&ctx);
    return end;
}

void expectSameEnd(const FrameEnd& got, const FrameEnd& want) {
    for (size_t p = 0; p < want.pixels.size(); ++p)
        EXPECT_EQ(got.pixels[p], want.pixels[p]) << "pixel " << p % kWidth << "," << p / kWidth;
    for (int v = 0; v < 256; ++v) EXPECT_EQ(got.remap[v], want.remap[v]) << "translation of " << v;
    for (size_t i = 0; i < want.entries.size(); ++i)
        EXPECT_EQ(got.entries[i], want.entries[i]) << "palette entry " << i + 10;
}

// A grey ramp, then many one-entry changes (some 6-bit) and empty chunks among the drawing
// chunks; `palette` ends as the colours they leave.
std::vector<Bytes> manyPaletteChunks(Palette& palette, int changes) {
    palette = greyPalette();
    std::vector<Bytes> chunks{wholePalette(palette), literalPicture()};
    for (int k = 0; k < changes; ++k) {
        const auto entry = static_cast<uint8_t>(k * 7 + 3);
        if (k % 3 == 0) {
            // 6-bit components: 63 scales to 255, 21 to 85.
            chunks.push_back(chunk(kColor64, colors({{entry, {63, 21, 0}}})));
            palette[entry] = {255, 85, 0};
        } else {
            const Rgb c{uint8_t(k * 5), uint8_t(255 - k), uint8_t(k * 11)};
            chunks.push_back(chunk(kColor256, colors({{entry, {c[0], c[1], c[2]}}})));
            palette[entry] = c;
        }
        if (k % 10 == 0) chunks.push_back(fourPixels(static_cast<uint16_t>(k / 10 % kHeight), entry));
        if (k % 4 == 0) chunks.push_back(chunk(kColor256, colors({})));
    }
    return chunks;
}

// The same drawing chunks with every palette chunk left out, and the colours they leave
// given in one chunk ahead of them.
std::vector<Bytes> drawnUnderOnePalette(const std::vector<Bytes>& chunks, const Palette& palette) {
    std::vector<Bytes> kept{wholePalette(palette)};
    for (const Bytes& c : chunks)
        if (c[4] != kColor256 && c[4] != kColor64) kept.push_back(c);
    return kept;
}

class FlicFrameWork : public ::testing::TestWithParam<uint16_t> {};

TEST_P(FlicFrameWork, ManyPaletteChunksGiveTheirLastColoursThroughOneReduction) {
    Palette palette{};
    const std::vector<Bytes> chunks = manyPaletteChunks(palette, 120);
    const FrameEnd got = play({frame(chunks)}, GetParam(), 1);
    const FrameEnd want = play({frame(drawnUnderOnePalette(chunks, palette))}, GetParam(), 1);
    expectSameEnd(got, want);
    EXPECT_EQ(got.work.reductions, 1u);
}

TEST_P(FlicFrameWork, FrameThatFailsAfterItsPaletteChunksStillTakesTheirColours) {
    Palette palette{};
    std::vector<Bytes> chunks = manyPaletteChunks(palette, 12);
    const FrameEnd want = play({frame(chunks)}, GetParam(), 1);
    // A last sub-chunk whose size is below its own header: the frame fails there.
    chunks.push_back(Bytes{3, 0, 0, 0, kLiteral, 0});
    // The failed frame is not counted, but what it drew and its colours stay.
    const FrameEnd got = play({frame(chunks)}, GetParam(), 0);
    expectSameEnd(got, want);
    EXPECT_EQ(got.work.reductions, 1u);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutReduction, FlicFrameWork, ::testing::Values(0, PW_NO_REDUCTION));

struct BlackCase {
    const char* what;
    std::vector<std::vector<Bytes>> frames;  // played in one call
    uint64_t blackPixels;                     // pixels the blacks may write
    bool pictureStays;                        // else every pixel shows value 0
};

void PrintTo(const BlackCase& c, std::ostream* os) { *os << c.what; }

class FlicBlackWork : public ::testing::TestWithParam<BlackCase> {};

TEST_P(FlicBlackWork, BlackWritesOnlyWhatWasDrawnSinceTheLastBlack) {
    const BlackCase& c = GetParam();
    std::vector<Bytes> frames;
    for (const auto& subChunks : c.frames) frames.push_back(frame(subChunks));
    const FrameEnd got = play(frames, 0, static_cast<int>(frames.size()));
    const FrameEnd picture = play({frame({wholePalette(greyPalette()), literalPicture()})}, 0, 1);
    for (size_t p = 0; p < got.pixels.size(); ++p)
        EXPECT_EQ(got.pixels[p], c.pictureStays ? picture.pixels[p] : got.remap[0]) << "pixel " << p;
    // One whole clear, the call's first black; every later one clears what was drawn.
    EXPECT_EQ(got.work.clears, 1u);
    EXPECT_EQ(got.work.blackPixels, c.blackPixels);
}

std::vector<Bytes> blacks(int n) { return std::vector<Bytes>(static_cast<size_t>(n), chunk(kBlack, {})); }
std::vector<Bytes> operator+(std::vector<Bytes> a, const std::vector<Bytes>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// n times four pixels on some row, each followed by a black.
std::vector<Bytes> deltasBetweenBlacks(int n) {
    std::vector<Bytes> chunks = blacks(1);
    for (int k = 0; k < n; ++k) chunks = chunks + std::vector<Bytes>{fourPixels(static_cast<uint16_t>(k % kHeight), 9)} + blacks(1);
    return chunks;
}

constexpr uint64_t kWhole = uint64_t{kWidth} * kHeight;

INSTANTIATE_TEST_SUITE_P(
    Cases, FlicBlackWork,
    ::testing::Values(
        BlackCase{"many blacks", {std::vector<Bytes>{wholePalette(greyPalette())} + blacks(2000)}, kWhole, false},
        BlackCase{"blacks over the frames of one call", {blacks(3), blacks(5), {}, blacks(1)}, kWhole, false},
        BlackCase{"a picture between blacks is cleared",
                  {std::vector<Bytes>{wholePalette(greyPalette())} + blacks(4) + std::vector<Bytes>{literalPicture()} +
                   blacks(4)},
                  2 * kWhole, false},
        BlackCase{"a delta drawn between blacks is cleared",
                  {blacks(2) + std::vector<Bytes>{fourPixels(1, 9)} + blacks(2)}, kWhole + 4, false},
        BlackCase{"many deltas between blacks are cleared", {deltasBetweenBlacks(500)}, kWhole + 500 * 4, false},
        // The last column is reached without the bytes of a skip: cleared on its own.
        BlackCase{"pixels of the last column between blacks are cleared",
                  {blacks(1) + std::vector<Bytes>{firstPairAndLastPixel(9)} + blacks(1)}, kWhole + kHeight * 3, false},
        BlackCase{"deltas in the frames between blacks are cleared",
                  {blacks(1), {fourPixels(2, 9)}, blacks(1), {fourPixels(5, 9), fourPixels(5, 7)}, blacks(1)},
                  kWhole + 2 * 4, false},
        BlackCase{"a picture after the blacks stays",
                  {std::vector<Bytes>{wholePalette(greyPalette())} + blacks(50) + std::vector<Bytes>{literalPicture()}},
                  kWhole, true}),
    [](const ::testing::TestParamInfo<BlackCase>& param) {
        std::string name = param.param.what;
        for (char& ch : name) ch = ch == ' ' ? '_' : ch;
        return name;
    });

TEST(FlicBlackWorkAcrossCalls, BlackClearsWhatWasDrawnIntoTheBufferSinceTheLastCall) {
    const std::vector<Bytes> frames{frame(blacks(1)), frame(blacks(1))};
    pwtest::FlicKit kit(kWidth, kHeight);
    FlicContext ctx = kit.open(file(header(kFlc, 2, kWidth, kHeight), frames));
    ASSERT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY), 1);
    // Another drawer's pixels, which the flic's own values know nothing of.
    kit.fill(7);
    ASSERT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY), 1);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) EXPECT_EQ(kit.pixel(x, y), flicRemap[0]) << "pixel " << x << "," << y;
    pwFlicClose(&ctx);
}

}  // namespace
