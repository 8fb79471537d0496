// SPDX-License-Identifier: MIT
// The flic writer: random frame sequences written and decoded again, by the kit and by
// ffmpeg, to the same indices and colours in every frame, the ring frame included; the
// chunk each kind of frame gets; the header; 6-bit colours; and the failures.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "support/flic_env.h"
#include "support/flic_reference.h"
#include "support/headless_env.h"
#include "support/test_names.h"

namespace {

using namespace pwtest::flic;
namespace fs = std::filesystem;

using Palette = std::array<ColorTriple, 256>;

struct Frame {
    std::vector<uint8_t> pixels;  // top row first
    Palette colors;
};

// What a frame of the sequence changed, which says the chunks it must get.
enum class Change { First, Same, Black, Corner, Colors, Area, Scatter };

struct Sequence {
    std::vector<Frame> frames;
    std::vector<Change> changes;
};

uint8_t widenedSixBit(int v) { return static_cast<uint8_t>(v * 255 / 63); }

ColorTriple randomColor(std::mt19937& rng, bool sixBit) {
    auto part = [&] { return sixBit ? widenedSixBit(static_cast<int>(rng() % 64)) : static_cast<uint8_t>(rng()); };
    const uint8_t r = part(), g = part(), b = part();
    return {r, g, b};
}

void changeArea(Frame& f, int width, int height, std::mt19937& rng) {
    const int x0 = static_cast<int>(rng() % static_cast<unsigned>(width));
    const int y0 = static_cast<int>(rng() % static_cast<unsigned>(height));
    const int x1 = x0 + static_cast<int>(rng() % static_cast<unsigned>(width - x0)) + 1;
    const int y1 = y0 + static_cast<int>(rng() % static_cast<unsigned>(height - y0)) + 1;
    const bool noise = rng() % 2 != 0;
    const auto fill = static_cast<uint8_t>(rng());
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            f.pixels[static_cast<size_t>(y * width + x)] = noise ? static_cast<uint8_t>(rng() % 8) : fill;
}

// A sequence of a seeded generator: each frame after the first repeats the one before,
// turns all black, changes one pixel in a corner, changes some colours, redraws an area
// (one value or noise) or changes pixels scattered far apart.
Sequence randomSequence(uint32_t seed, int width, int height, bool sixBit, int count) {
    std::mt19937 rng(seed);
    Sequence s;
    Frame f{std::vector<uint8_t>(static_cast<size_t>(width * height)), {}};
    for (ColorTriple& c : f.colors) c = randomColor(rng, sixBit);
    changeArea(f, width, height, rng);
    s.frames.push_back(f);
    s.changes.push_back(Change::First);
    for (int k = 1; k < count; ++k) {
        const auto change = static_cast<Change>(1 + rng() % 6);
        if (change == Change::Black) std::fill(f.pixels.begin(), f.pixels.end(), 0);
        if (change == Change::Corner) {
            const size_t corners[] = {0, static_cast<size_t>(width - 1), static_cast<size_t>((height - 1) * width),
                                      f.pixels.size() - 1};
            uint8_t& p = f.pixels[corners[rng() % 4]];
            p = static_cast<uint8_t>(p + 1 + rng() % 255);
        }
        if (change == Change::Colors)
            for (unsigned n = 1 + rng() % 5; n > 0; --n) f.colors[rng() % 256] = randomColor(rng, sixBit);
        if (change == Change::Area) changeArea(f, width, height, rng);
        if (change == Change::Scatter)
            for (unsigned n = 1 + rng() % 4; n > 0; --n) f.pixels[rng() % f.pixels.size()] ^= 0x55;
        s.frames.push_back(f);
        s.changes.push_back(change);
    }
    return s;
}

struct Shape {
    const char* name;
    int width, height;
    bool flc;
};

const Shape kShapes[] = {
    {"flc 64 x 40", 64, 40, true},  {"fli 64 x 40", 64, 40, false},   {"flc odd 37 x 9", 37, 9, true},
    {"fli odd 37 x 9", 37, 9, false}, {"flc wide 700 x 5", 700, 5, true}, {"fli wide 700 x 5", 700, 5, false},
    {"flc one column 1 x 6", 1, 6, true}, {"flc 3 x 1", 3, 1, true},
};

class WriterKit {
public:
    WriterKit(int width, int height) : kit(static_cast<uint16_t>(width), static_cast<uint16_t>(height)) {}

    void show(const Frame& f, int width, int height) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) kit.pixel(x, y) = f.pixels[static_cast<size_t>(y * width + x)];
    }
    static PwColorTable tableOf(const Frame& f) {
        PwColorTable t{0, 256, {}};
        std::copy(f.colors.begin(), f.colors.end(), t.colors);
        return t;
    }
    // Writes the frames; gives the file's path.
    std::string write(const std::vector<Frame>& frames, int width, int height, uint16_t flags, uint32_t delayMs = 50) {
        const std::string path = kit.env.folder.file((flags & PW_FLIC_FLC) ? "out.flc" : "out.fli");
        PwFlicWriter* flic = nullptr;
        EXPECT_EQ(pwFlicBegin(path.c_str(), static_cast<uint16_t>(width), static_cast<uint16_t>(height), flags,
                              delayMs, &flic),
                  PW_OK);
        for (const Frame& f : frames) {
            show(f, width, height);
            const PwColorTable t = tableOf(f);
            EXPECT_EQ(pwFlicAddFrame(flic, &t), PW_OK);
        }
        EXPECT_EQ(pwFlicEnd(flic, true), PW_OK);
        return path;
    }
    // Every frame the file holds, ring frame included, as the kit decodes it.
    std::vector<Frame> decode(const std::string& path, int width, int height) {
        pwtest::identityRemap();
        kit.fill(0xEE);  // nothing of the frames may be left from before
        FlicContext ctx{};
        EXPECT_EQ(pwFlicOpen(path.c_str(), &ctx), PW_OK);
        std::vector<Frame> frames;
        while (pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY | PW_NO_REDUCTION) == 1) {
            Frame f{{}, {}};
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) f.pixels.push_back(kit.pixel(x, y));
            std::copy(std::begin(flicPalette), std::end(flicPalette), f.colors.begin());
            frames.push_back(f);
        }
        pwFlicClose(&ctx);
        return frames;
    }

    pwtest::FlicKit kit;
};

// The frames written, then the first again: what the ring frame shows.
std::vector<Frame> withRing(std::vector<Frame> frames) {
    frames.push_back(frames.front());
    return frames;
}

void expectSameFrames(const std::vector<Frame>& got, const std::vector<Frame>& want, const char* by) {
    ASSERT_EQ(got.size(), want.size()) << by;
    for (size_t k = 0; k < want.size(); ++k) {
        ASSERT_EQ(got[k].pixels, want[k].pixels) << by << ": frame " << k + 1;
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(got[k].colors[static_cast<size_t>(i)], want[k].colors[static_cast<size_t>(i)])
                << by << ": frame " << k + 1 << " colour " << i;
    }
}

std::vector<Frame> ffmpegDecode(const std::string& path, int width, int height, bool sixBit, const fs::path& scratch) {
    std::vector<Frame> frames;
    for (const ReferenceFrame& r : ffmpegFrames(path, width, height, scratch.string())) {
        Frame f{r.indices, {}};
        // ffmpeg widens 6 bits as (v << 2) | (v >> 4); the kit as v x 255 / 63.
        auto part = [&](uint32_t c) { return sixBit ? widenedSixBit(static_cast<int>((c & 0xFF) >> 2)) : uint8_t(c); };
        for (int i = 0; i < 256; ++i)
            f.colors[static_cast<size_t>(i)] = {part(r.palette[i] >> 16), part(r.palette[i] >> 8), part(r.palette[i])};
        frames.push_back(f);
    }
    return frames;
}

// The chunks a frame must get for what it changed: a palette chunk only where colours
// changed, no picture chunk for a frame equal to the one before. One pixel changed is a
// delta, but in a picture of a few pixels, where a byte run of it is smaller. FLC has
// both deltas and takes the smaller: a delta of type 7 or 12; FLI has type 12 alone.
void expectChunksFor(Change change, const FrameLayout& layout, bool flc, bool tiny, size_t k) {
    const uint16_t palette = flc ? 4 : 11;
    const std::vector<uint16_t>& t = layout.subChunkTypes;
    const uint16_t delta = !t.empty() && flc && t[0] == 7 ? 7 : 12;
    switch (change) {
        case Change::First:
            ASSERT_EQ(t.size(), 2u) << "frame " << k + 1;
            EXPECT_EQ(t[0], palette);
            EXPECT_TRUE(t[1] == 15 || t[1] == 16) << "frame " << k + 1 << ": " << t[1];
            break;
        case Change::Same:
        case Change::Black: EXPECT_TRUE(t.empty()) << "frame " << k + 1; break;
        case Change::Colors: EXPECT_EQ(t, std::vector<uint16_t>{palette}) << "frame " << k + 1; break;
        case Change::Corner:
            EXPECT_EQ(t, std::vector<uint16_t>{tiny ? t.at(0) : delta}) << "frame " << k + 1;
            break;
        default:
            ASSERT_LE(t.size(), 1u) << "frame " << k + 1;
            if (!t.empty()) {
                EXPECT_TRUE(t[0] == delta || t[0] == 13 || t[0] == 15) << "frame " << k + 1 << ": " << t[0];
            }
    }
}

class RandomFrames : public ::testing::TestWithParam<Shape> {};

TEST_P(RandomFrames, DecodeToTheSameIndicesAndColoursInEveryFrame) {
    const Shape s = GetParam();
    WriterKit w(s.width, s.height);
    for (uint32_t seed : {1u, 2u, 3u}) {
        const Sequence seq = randomSequence(seed, s.width, s.height, !s.flc, 60);
        const std::string path = w.write(seq.frames, s.width, s.height, s.flc ? PW_FLIC_FLC : 0);
        expectSameFrames(w.decode(path, s.width, s.height), withRing(seq.frames), "the kit");
        const std::vector<FrameLayout> layouts = frameLayouts(readFile(path));
        ASSERT_EQ(layouts.size(), seq.frames.size() + 1);
        for (size_t k = 0; k < seq.frames.size(); ++k) {
            // An all-black frame after one that was not needs the black chunk alone.
            const std::vector<uint8_t>& now = seq.frames[k].pixels;
            if (k > 0 && now != seq.frames[k - 1].pixels && std::count(now.begin(), now.end(), 0) == long(now.size()) &&
                seq.changes[k] != Change::Colors) {
                EXPECT_EQ(layouts[k].subChunkTypes, std::vector<uint16_t>{13}) << "seed " << seed << " frame " << k + 1;
                continue;
            }
            expectChunksFor(seq.changes[k], layouts[k], s.flc, s.width * s.height < 64, k);
        }
        // Odd widths too: the writer never uses the word that sets a row's last pixel,
        // which ffmpeg's decoder puts at the end of its padded line.
        if (pwtest::flic::haveFfmpeg())
            expectSameFrames(ffmpegDecode(path, s.width, s.height, !s.flc, w.kit.env.folder.path()),
                             withRing(seq.frames), "ffmpeg");
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RandomFrames, ::testing::ValuesIn(kShapes), pwtest::NameField{});

// The files of every shape, read back exactly above, also go through the flic fuzz
// target's decoder (every frame from the file and from memory, into buffers of other
// sizes, skips and rewinds), which under the sanitizers must end cleanly on each.
TEST(FlicWriterOutput, GoesThroughTheFlicFuzzTargetsDecoder) {
    pwtest::TempFolder scratch;
    const fs::path files = scratch.path() / "flics";
    fs::create_directory(files);
    int written = 0;
    for (const Shape& s : kShapes) {
        WriterKit w(s.width, s.height);
        const Sequence seq = randomSequence(7, s.width, s.height, !s.flc, 40);
        const std::string path = w.write(seq.frames, s.width, s.height, s.flc ? PW_FLIC_FLC : 0);
        expectSameFrames(w.decode(path, s.width, s.height), withRing(seq.frames), s.name);
        fs::copy_file(path, files / (std::to_string(written++) + (s.flc ? ".flc" : ".fli")));
    }
    const std::string out = scratch.file("replay.txt");
    const int status = std::system((std::string(PW_REPLAY_FLIC) + " " + files.string() + " > " + out).c_str());
    EXPECT_EQ(status, 0);
    const Bytes told = readFile(out);
    const std::string text(told.begin(), told.end());
    EXPECT_NE(text.find(std::to_string(written) + " inputs ended cleanly"), std::string::npos) << text;
}

class FlicWriter : public ::testing::Test {
protected:
    static constexpr int kW = 40, kH = 10;

    Frame plain(uint8_t value) {
        Frame f{std::vector<uint8_t>(kW * kH, value), {}};
        for (int i = 0; i < 256; ++i)
            f.colors[static_cast<size_t>(i)] = {widenedSixBit(i % 64), widenedSixBit(63 - i % 64), 0};
        return f;
    }

    WriterKit w{kW, kH};
};

// Header: size, type, frames (without the ring frame), bits, speed in the variant's unit,
// and in FLC the offsets of the first two frames.
TEST_F(FlicWriter, TheHeaderCountsTheFramesAndGivesTheSpeedInTheVariantsUnit) {
    Frame second = plain(1);
    second.pixels[5] = 9;
    for (bool flc : {false, true}) {
        const std::string path = w.write({plain(1), second, second}, kW, kH, flc ? PW_FLIC_FLC : 0, 71);
        const Bytes bytes = readFile(path);
        ASSERT_GE(bytes.size(), 128u);
        auto le16 = [&](size_t at) { return unsigned(bytes[at] | bytes[at + 1] << 8); };
        auto le32 = [&](size_t at) { return le16(at) | le16(at + 2) << 16; };
        EXPECT_EQ(le32(0), bytes.size());
        EXPECT_EQ(le16(4), flc ? 0xAF12u : 0xAF11u);
        EXPECT_EQ(le16(6), 3u);
        EXPECT_EQ(le16(8), unsigned(kW));
        EXPECT_EQ(le16(10), unsigned(kH));
        EXPECT_EQ(le16(12), 8u);
        EXPECT_EQ(flc ? le32(16) : le16(16), flc ? 71u : 5u) << "71 ms";
        const unsigned second0 = 128 + le32(128);
        EXPECT_EQ(flc ? le32(80) : 0u, flc ? 128u : 0u);
        EXPECT_EQ(flc ? le32(84) : 0u, flc ? second0 : 0u);
        EXPECT_EQ(claimedEnd(bytes), bytes.size());
    }
}

// Entries 5 and 200 changed: two packets of one colour each, the second skipping the
// 194 entries between.
TEST_F(FlicWriter, APaletteChunkHoldsOnlyTheEntriesThatChanged) {
    Frame second = plain(1);
    second.colors[5] = {1, 2, 3};
    second.colors[200] = {4, 5, 6};
    const std::string path = w.write({plain(1), second}, kW, kH, PW_FLIC_FLC);
    const Bytes bytes = readFile(path);
    const size_t at = bytes[84] | bytes[85] << 8;
    ASSERT_EQ(frameLayouts(bytes)[1].subChunkTypes, std::vector<uint16_t>{4});
    const Bytes chunk(bytes.begin() + static_cast<long>(at) + 16, bytes.begin() + static_cast<long>(at) + 16 + 18);
    EXPECT_EQ(chunk, (Bytes{18, 0, 0, 0, 4, 0, 2, 0, 5, 1, 1, 2, 3, 194, 1, 4, 5, 6}));
}

// A noisy first picture is smaller uncompressed; a plain one as a byte run.
TEST_F(FlicWriter, TheFirstFrameIsTheSmallerOfAByteRunAndACopy) {
    Frame noisy = plain(0);
    for (size_t p = 0; p < noisy.pixels.size(); ++p) noisy.pixels[p] = static_cast<uint8_t>(p * 7919 % 251);
    const struct {
        Frame frame;
        uint16_t chunk;
    } cases[] = {{noisy, 16}, {plain(3), 15}};
    for (const auto& c : cases) {
        const std::string path = w.write({c.frame}, kW, kH, PW_FLIC_FLC);
        EXPECT_EQ(frameLayouts(readFile(path))[0].subChunkTypes, (std::vector<uint16_t>{4, c.chunk}));
        expectSameFrames(w.decode(path, kW, kH), withRing({c.frame}), "the kit");
    }
}

// Pictures below 8 bits keep their colours from entry 10: the file stores value - 10.
TEST_F(FlicWriter, AFramesValuesAreStoredFromTheTablesFirstEntry) {
    const std::string path = w.kit.env.folder.file("low.flc");
    PwFlicWriter* flic = nullptr;
    ASSERT_EQ(pwFlicBegin(path.c_str(), kW, kH, PW_FLIC_FLC, 50, &flic), PW_OK);
    w.kit.fill(10);
    w.kit.pixel(3, 2) = 13;
    PwColorTable t{10, 4, {{9, 9, 9}, {1, 1, 1}, {2, 2, 2}, {200, 100, 50}}};
    ASSERT_EQ(pwFlicAddFrame(flic, &t), PW_OK);
    ASSERT_EQ(pwFlicEnd(flic, true), PW_OK);
    const std::vector<Frame> got = w.decode(path, kW, kH);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].pixels[0], 0);
    EXPECT_EQ(got[0].pixels[2 * kW + 3], 3);
    EXPECT_EQ(got[0].colors[3], (ColorTriple{200, 100, 50}));
    EXPECT_EQ(got[0].colors[4], (ColorTriple{0, 0, 0})) << "entries past the table";
}

// FLI holds 6 bits: 130 lies between 129 (32) and 133 (33) as the kit widens them.
TEST_F(FlicWriter, AnFliColourSixBitsCannotHoldIsRefusedOrRounded) {
    Frame f = plain(2);
    f.colors[2] = {130, widenedSixBit(7), 255};
    const std::string path = w.kit.env.folder.file("six.fli");
    for (bool round : {false, true}) {
        PwFlicWriter* flic = nullptr;
        ASSERT_EQ(pwFlicBegin(path.c_str(), kW, kH, round ? PW_FLIC_ROUND_COLORS : 0, 50, &flic), PW_OK);
        w.show(f, kW, kH);
        const PwColorTable t = WriterKit::tableOf(f);
        const int16_t ok = PW_OK;
        EXPECT_EQ(pwFlicAddFrame(flic, &t), round ? ok : PW_FLIC_NOT_SIX_BIT);
        EXPECT_EQ(pwFlicRoundedFrames(flic), round ? 1 : 0);
        EXPECT_EQ(pwFlicEnd(flic, true), round ? ok : PW_MAKE_FAILED);
        EXPECT_EQ(fs::exists(path), round);
    }
    EXPECT_EQ(w.decode(path, kW, kH)[0].colors[2], (ColorTriple{129, widenedSixBit(7), 255}));
}

TEST_F(FlicWriter, AWriterThatFailsOrIsNotKeptLeavesTheEarlierFile) {
    const std::string path = w.write({plain(1)}, kW, kH, PW_FLIC_FLC);
    const Bytes before = readFile(path);
    PwFlicWriter* flic = nullptr;
    ASSERT_EQ(pwFlicBegin(path.c_str(), kW, kH, PW_FLIC_FLC, 50, &flic), PW_OK);
    const PwColorTable t = WriterKit::tableOf(plain(2));
    ASSERT_EQ(pwFlicAddFrame(flic, &t), PW_OK);
    EXPECT_EQ(pwFlicEnd(flic, false), PW_OK);
    EXPECT_EQ(readFile(path), before);
    ASSERT_EQ(pwFlicBegin(path.c_str(), kW + 1000, kH, PW_FLIC_FLC, 50, &flic), PW_OK);
    EXPECT_EQ(pwFlicAddFrame(flic, &t), PW_MAKE_FAILED) << "wider than the active buffer";
    EXPECT_EQ(pwFlicAddFrame(flic, &t), PW_MAKE_FAILED) << "a writer that failed stays failed";
    EXPECT_EQ(pwFlicEnd(flic, true), PW_MAKE_FAILED);
    ASSERT_EQ(pwFlicBegin(path.c_str(), kW, kH, PW_FLIC_FLC, 50, &flic), PW_OK);
    EXPECT_EQ(pwFlicEnd(flic, true), PW_MAKE_FAILED) << "no frame";
    EXPECT_EQ(readFile(path), before);
    for (fs::path p : fs::directory_iterator(w.kit.env.folder.path()))
        EXPECT_TRUE(fs::is_directory(p) || p.filename() == "out.flc") << p << " left behind";
}

TEST_F(FlicWriter, SizesAndFrameCountsPastTheFormatsAreRefused) {
    const std::string path = w.kit.env.folder.file("big.flc");
    PwFlicWriter* flic = nullptr;
    EXPECT_EQ(pwFlicBegin(path.c_str(), 65535, 65535, PW_FLIC_FLC, 50, &flic), PW_MAKE_FAILED);
    EXPECT_EQ(flic, nullptr);
    EXPECT_EQ(pwFlicBegin(path.c_str(), 0, 5, PW_FLIC_FLC, 50, &flic), PW_MAKE_FAILED);
    ASSERT_EQ(pwFlicBegin(path.c_str(), 1, 1, PW_FLIC_FLC, 50, &flic), PW_OK);
    const PwColorTable t = WriterKit::tableOf(plain(0));
    for (unsigned k = 0; k < kPwFlicMaxFrames; ++k) ASSERT_EQ(pwFlicAddFrame(flic, &t), PW_OK) << k;
    EXPECT_EQ(pwFlicAddFrame(flic, &t), PW_MAKE_FAILED) << "frame 65536";
    EXPECT_EQ(pwFlicEnd(flic, true), PW_MAKE_FAILED);
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
