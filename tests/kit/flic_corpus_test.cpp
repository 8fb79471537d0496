// SPDX-License-Identifier: MIT
// Real flic files against ffmpeg, frame by frame, and the fuzzers' malformed files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>

#include "platform/test_hooks.h"
#include "support/flic_env.h"
#include "support/flic_reference.h"

namespace {

using namespace pwtest::flic;
namespace fs = std::filesystem;

struct RealFile {
    const char* name;
    size_t frames;  // frame-level chunks that are frames, as ffmpeg counts them
};

const RealFile kRealFiles[] = {
    {"a.fli", 385},  // its header counts 384; the 385th turns the picture back into the first
    {"2422.flc", 28},  // a prefix chunk, then 28 frames; a type 18 sub-chunk in the first
    {"hopper.fli", 1},
    {"hopper_palette_chunk_second.fli", 1},  // its palette chunk follows the picture
};

std::string corpusFile(const std::string& name) { return pwtest::corpusDir() + "/flic/" + name; }

// ffmpeg widens a 6-bit component v to (v << 2) | (v >> 4); the kit scales it to
// v x 255 / 63. Both keep v in the top six bits, so a 6-bit palette is compared through
// v; an 8-bit palette must match exactly.
uint8_t expectedComponent(uint32_t ffmpeg, bool sixBit) {
    uint8_t c = static_cast<uint8_t>(ffmpeg);
    return sixBit ? static_cast<uint8_t>((c >> 2) * 255 / 63) : c;
}

ColorTriple expectedColor(uint32_t rgb, bool sixBit) {
    return {expectedComponent(rgb >> 16, sixBit), expectedComponent(rgb >> 8, sixBit),
            expectedComponent(rgb, sixBit)};
}

bool same(const ColorTriple& a, const ColorTriple& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool usesSixBitPalette(const std::vector<FrameLayout>& layouts) {
    std::set<uint16_t> types;
    for (const FrameLayout& f : layouts)
        for (uint16_t t : f.subChunkTypes) types.insert(t);
    EXPECT_FALSE(types.count(4) && types.count(11)) << "both palette kinds in one file";
    return types.count(11) != 0;
}

// A clock that moves one tick on every reading, so that frame delays pass at once.
class FastClock {
public:
    FastClock() {
        platform::setTickSource([this] { return ++ticks_; });
    }
    ~FastClock() { platform::setTickSource({}); }

private:
    DWORD ticks_ = 0;
};

class RealFlic : public ::testing::TestWithParam<RealFile> {
protected:
    void SetUp() override {
        PW_NEED_CORPUS();
        if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
        path = corpusFile(GetParam().name);
        uint8_t head[128];
        ASSERT_EQ(pwFlicHeader(path.c_str(), head), 0);
        int16_t w, h;
        pwFlicSize(head, &w, &h);
        width = w;
        height = h;
        layouts = frameLayouts(readFile(path));
        sixBit = usesSixBitPalette(layouts);
    }

    std::vector<ReferenceFrame> reference(pwtest::FlicKit& kit) {
        auto frames = ffmpegFrames(path, width, height, kit.env.folder.path().string());
        EXPECT_EQ(frames.size(), GetParam().frames);
        EXPECT_EQ(frames.size(), layouts.size());
        return frames;
    }

    std::string path;
    int width = 0, height = 0;
    std::vector<FrameLayout> layouts;
    bool sixBit = false;
};

// Flag 8: no reduction, so the buffer holds the flic's own indices.
TEST_P(RealFlic, EveryFrameHasFfmpegsIndicesAndColours) {
    pwtest::FlicKit kit(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    auto frames = reference(kit);
    // Flag 8 makes the translation the identity at each palette chunk. A picture drawn
    // before the file's first palette chunk (hopper_palette_chunk_second.fli) goes
    // through the translation left from before, so start from the identity that any
    // earlier flag-8 palette chunk leaves; the all-zero start is the test below.
    pwtest::identityRemap();
    FlicContext ctx{};
    ASSERT_EQ(pwFlicOpen(path.c_str(), &ctx), 0);
    for (size_t f = 0; f < frames.size(); ++f) {
        ASSERT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY | PW_NO_REDUCTION), 1) << "frame " << f + 1;
        size_t wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                wrong += kit.pixel(x, y) != frames[f].indices[static_cast<size_t>(y) * width + x];
        ASSERT_EQ(wrong, 0u) << "frame " << f + 1;
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE(same(flicPalette[i], expectedColor(frames[f].palette[i], sixBit)))
                << "frame " << f + 1 << " colour " << i;
        // Entries 10 to 245 hold the flic's own colours.
        for (int i = 10; i < 246; ++i) {
            const PALETTEENTRY& e = pwState.logPalette.palPalEntry[i];
            ASSERT_TRUE(same({e.peRed, e.peGreen, e.peBlue}, flicPalette[i])) << "entry " << i;
        }
    }
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY | PW_NO_REDUCTION), 0);
    pwFlicClose(&ctx);
}

// The translation that the kit's own reduction makes of a palette, and the run it loads;
// the player's tables are left as they were.
struct Reduction {
    std::array<uint8_t, 256> remap;
    std::array<ColorTriple, 236> run;
};

Reduction reductionOf(const ReferenceFrame& frame, bool sixBit) {
    std::array<ColorTriple, 256> palette;
    std::array<uint8_t, 256> remap;
    std::copy(std::begin(flicPalette), std::end(flicPalette), palette.begin());
    std::copy(std::begin(flicRemap), std::end(flicRemap), remap.begin());
    for (int i = 0; i < 256; ++i) flicPalette[i] = expectedColor(frame.palette[i], sixBit);
    Reduction r;
    const ColorTriple* run = reduceFlicPalette(0);
    std::copy(run, run + 236, r.run.begin());
    std::copy(std::begin(flicRemap), std::end(flicRemap), r.remap.begin());
    std::copy(palette.begin(), palette.end(), flicPalette);
    std::copy(remap.begin(), remap.end(), flicRemap);
    return r;
}

std::vector<uint8_t> bufferPixels(const pwtest::FlicKit& kit, int width, int height) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(kit.pixel(x, y));
    return pixels;
}

// Flags 0, as the window decodes: after every frame the buffer holds each pixel of
// ffmpeg's picture through the kit's reduction of the palette in force at that frame,
// also after a palette change, and the entries 10 to 245 hold that reduction's colours.
TEST_P(RealFlic, EveryFrameShowsFfmpegsPictureThroughThePaletteInForce) {
    pwtest::FlicKit kit(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    auto frames = reference(kit);
    FastClock clock;
    FlicContext ctx{};
    ASSERT_EQ(pwFlicOpen(path.c_str(), &ctx), 0);
    std::vector<uint8_t> first;
    for (size_t f = 0; f < frames.size(); ++f) {
        ASSERT_EQ(pwFlicPlayFrames(&ctx, 1, 0), 1) << "frame " << f + 1;
        const Reduction expected = reductionOf(frames[f], sixBit);
        const std::vector<uint8_t> shown = bufferPixels(kit, width, height);
        size_t wrong = 0;
        for (size_t p = 0; p < shown.size(); ++p) wrong += shown[p] != expected.remap[frames[f].indices[p]];
        ASSERT_EQ(wrong, 0u) << "frame " << f + 1;
        for (int i = 0; i < 236; ++i) {
            const PALETTEENTRY& e = pwState.logPalette.palPalEntry[10 + i];
            ASSERT_EQ((ColorTriple{e.peRed, e.peGreen, e.peBlue}), expected.run[i])
                << "frame " << f + 1 << " entry " << 10 + i;
        }
        if (f == 0) first = shown;
        // A ring frame, one more than the header counts, brings back the first picture.
        if (f + 1 == frames.size() && f == ctx.frames) {
            EXPECT_EQ(shown, first) << "the ring frame";
        }
    }
    pwFlicClose(&ctx);
}

INSTANTIATE_TEST_SUITE_P(Corpus, RealFlic, ::testing::ValuesIn(kRealFiles), [](const auto& p) {
    std::string name = p.param.name;
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
});

// The two hopper files differ only in chunk order: a picture drawn before the frame's
// palette chunk shows through the translation that the chunk makes, as one drawn after it.
TEST(RealFlicOrder, BothChunkOrdersShowTheSamePicture) {
    PW_NEED_CORPUS();
    std::vector<uint8_t> pictures[2];
    const char* names[2] = {"hopper.fli", "hopper_palette_chunk_second.fli"};
    for (int i = 0; i < 2; ++i) {
        pwtest::FlicKit kit(128, 128);
        FlicContext ctx{};
        std::string path = corpusFile(names[i]);
        ASSERT_EQ(pwFlicOpen(path.c_str(), &ctx), 0);
        ASSERT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY), 1);
        pictures[i] = bufferPixels(kit, 128, 128);
        pwFlicClose(&ctx);
        for (uint8_t v : pictures[i]) {
            ASSERT_TRUE(v >= 10 && v <= 245) << names[i] << ": " << int(v);
        }
    }
    EXPECT_EQ(pictures[0], pictures[1]);
}

// Every malformed file ends: open, frames until none is left, and playback, into a small
// buffer and into one of the header's size where that can be had.
TEST(MalformedFlic, EveryFileEndsCleanly) {
    PW_NEED_CORPUS();
    std::string folder = pwtest::corpusDir() + "/flic/malformed";
    ASSERT_TRUE(fs::is_directory(folder));
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string path = entry.path().string();
        SCOPED_TRACE(entry.path().filename().string());
        uint8_t head[128];
        if (pwFlicHeader(path.c_str(), head) != 0) continue;
        int16_t w, h;
        pwFlicSize(head, &w, &h);
        std::vector<std::pair<uint16_t, uint16_t>> sizes = {{40, 30}};
        if (uint64_t(uint16_t(w)) * uint16_t(h) <= 4097ull * 4097ull) sizes.push_back({uint16_t(w), uint16_t(h)});
        for (auto [bw, bh] : sizes) {
            pwtest::FlicKit kit(bw, bh);
            ASSERT_GE(kit.buffer, 0);
            FastClock clock;
            int open = pwtest::openFileCount();
            for (uint16_t flags : {uint16_t(0), uint16_t(PW_NO_REDUCTION | PW_AT_CURSOR)}) {
                pwState.cursorX = -3;
                pwState.cursorY = 5;
                FlicContext ctx{};
                ASSERT_EQ(pwFlicOpen(path.c_str(), &ctx), 0);
                int calls = 0;
                while (pwFlicPlayFrames(&ctx, 1, flags) > 0) ASSERT_LT(++calls, 100000);
                pwFlicSkip(&ctx, -1);
                EXPECT_GE(pwFlicPlayFrames(&ctx, 65535, flags), 0);
                pwFlicClose(&ctx);
                EXPECT_EQ(pwFlicPlay(path.c_str(), 2, flags), 0);
            }
            EXPECT_EQ(pwtest::openFileCount(), open);
        }
        ++files;
    }
    EXPECT_GT(files, 30);
}

}  // namespace
