// SPDX-License-Identifier: MIT
// The flic writer's choice of delta: small frame pairs where each kind wins, long gaps
// crossed at two bytes a 255 pixels, odd widths, and the corpus's flics written again;
// every file read back exactly by the core's reader, the kit's player and ffmpeg.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "core_helpers.h"
#include "flic_kit_reference.h"
#include "support/flic_reference.h"

using namespace coretest;
namespace fs = std::filesystem;

namespace {

struct Pictures {
    uint32_t width, height;
    std::vector<std::vector<uint8_t>> frames;  // each width x height indices, top row first
};

// 256 colours of 6 bits widened as the reader widens them, which FLI holds exactly.
std::vector<pw_color> sixBitPalette() {
    std::vector<pw_color> colors;
    for (int i = 0; i < 256; ++i) {
        const auto part = [](int v) { return static_cast<uint8_t>((v % 64) * 255 / 63); };
        colors.push_back({part(i), part(i * 7 + 3), part(i * 13 + 5)});
    }
    return colors;
}

// The core's file of the frames, or nothing when a call fails.
std::vector<uint8_t> writeFlic(const Pictures& p, bool flc, const std::vector<std::vector<pw_color>>& palettes) {
    pw_writer* w = nullptr;
    EXPECT_EQ(pw_writer_create(&w, flc ? PW_FORMAT_FLC : PW_FORMAT_FLI), PW_OK);
    Writer writer(w);
    EXPECT_EQ(pw_writer_set_memory(w), PW_OK);
    for (size_t k = 0; k < p.frames.size(); ++k) {
        std::vector<uint8_t> pixels = p.frames[k];
        pw_image* image = nullptr;
        EXPECT_EQ(pw_image_wrap(&image, PW_PIXELS_INDEXED, p.width, p.height, pixels.data(), p.width), PW_OK);
        Image owner(image);
        const std::vector<pw_color>& colors = palettes[std::min(k, palettes.size() - 1)];
        EXPECT_EQ(pw_image_set_palette(image, colors.data(), static_cast<uint32_t>(colors.size())), PW_OK);
        if (pw_writer_add(w, image, 70) != PW_OK) return {};
    }
    if (pw_writer_finish(w) != PW_OK) return {};
    const void* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(pw_writer_memory(w, &data, &size), PW_OK);
    return {static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size};
}

// A file of the test's own, gone with it.
class ScratchFile {
public:
    explicit ScratchFile(const std::vector<uint8_t>& bytes)
        : path_(fs::temp_directory_path() / ("pw_flic_delta_" + std::to_string(getpid()) + ".flc")) {
        std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
    }
    ~ScratchFile() { fs::remove(path_); }
    std::string path() const { return path_.string(); }

private:
    fs::path path_;
};

// The file's frames, then the first again (the ring frame), as the core's reader, the
// kit's player and ffmpeg give their indices.
void expectEveryReaderGivesTheFrames(const std::vector<uint8_t>& file, const Pictures& p) {
    Reader reader = readerOverMemory(file);
    const std::vector<Frame> core = decodeAll(reader.get());
    ASSERT_EQ(core.size(), p.frames.size()) << "the core's reader";
    for (size_t k = 0; k < core.size(); ++k) ASSERT_EQ(core[k].pixels, p.frames[k]) << "core: frame " << k + 1;
    std::vector<std::vector<uint8_t>> withRing = p.frames;
    withRing.push_back(p.frames.front());
    const auto w = static_cast<uint16_t>(p.width), h = static_cast<uint16_t>(p.height);
    const std::vector<kitflic::Frame> kit = kitflic::decode(file, w, h, static_cast<unsigned>(withRing.size()));
    ASSERT_EQ(kit.size(), withRing.size()) << "the kit's player";
    for (size_t k = 0; k < kit.size(); ++k) ASSERT_EQ(kit[k].pixels, withRing[k]) << "kit: frame " << k + 1;
    if (!pwtest::flic::haveFfmpeg()) return;
    const ScratchFile scratch(file);
    const auto ffmpeg = pwtest::flic::ffmpegFrames(scratch.path(), w, h, fs::temp_directory_path().string());
    ASSERT_EQ(ffmpeg.size(), withRing.size()) << "ffmpeg";
    for (size_t k = 0; k < ffmpeg.size(); ++k) ASSERT_EQ(ffmpeg[k].indices, withRing[k]) << "ffmpeg: frame " << k + 1;
}

// A background of many values, which no run packet covers.
std::vector<uint8_t> texture(uint32_t width, uint32_t height) {
    std::mt19937 rng(width * 31 + height);
    std::vector<uint8_t> pixels(size_t{width} * height);
    for (uint8_t& v : pixels) v = static_cast<uint8_t>(rng() % 200);
    return pixels;
}

using Change = std::function<void(std::vector<uint8_t>&, uint32_t width)>;

void changePixel(std::vector<uint8_t>& pixels, uint32_t width, uint32_t x, uint32_t y) {
    uint8_t& p = pixels[size_t{y} * width + x];
    p = static_cast<uint8_t>(p + 101);
}

struct DeltaCase {
    const char* name;
    uint32_t width, height;
    bool flc;
    Change change;
    uint16_t delta;  // the chunk that the second frame must get
};

// An edge moved: a pixel at each side of a shape, in many lines next to one another.
void moveEdges(std::vector<uint8_t>& pixels, uint32_t width) {
    for (uint32_t y = 8; y < 30; ++y)
        for (uint32_t x : {20u, 45u}) changePixel(pixels, width, x, y);
}

// Two spans of 16 pixels in the first and the last of 200 lines: the word delta skips
// the lines between in one word, the line delta gives each a byte.
void changeFarLines(std::vector<uint8_t>& pixels, uint32_t width) {
    for (uint32_t y : {0u, 199u})
        for (uint32_t x = 10; x < 26; ++x) changePixel(pixels, width, x, y);
}

const DeltaCase kDeltaCases[] = {
    {"an edge moved gets the line delta in FLC", 64, 40, true, moveEdges, 12},
    {"lines far apart get the word delta in FLC", 64, 200, true, changeFarLines, 7},
    {"lines far apart get the line delta in FLI", 64, 200, false, changeFarLines, 12},
    {"the last pixel of an odd row in FLC", 37, 9, true, [](auto& p, uint32_t w) { changePixel(p, w, 36, 4); }, 12},
    {"the last pixel of an odd row in FLI", 37, 9, false, [](auto& p, uint32_t w) { changePixel(p, w, 36, 4); }, 12},
    // The word delta would need the word that sets the last pixel, which ffmpeg misplaces.
    {"a whole odd row in FLC", 37, 9, true,
     [](auto& p, uint32_t w) {
         for (uint32_t x = 0; x < w; ++x) changePixel(p, w, x, 3);
     },
     12},
    {"one column in FLC", 1, 6, true, [](auto& p, uint32_t w) { changePixel(p, w, 0, 5); }, 12},
};

TEST(FlicDeltas, EachFrameGetsTheSmallerDeltaAndEveryReaderGivesItsPixels) {
    for (const DeltaCase& c : kDeltaCases) {
        SCOPED_TRACE(c.name);
        Pictures p{c.width, c.height, {texture(c.width, c.height)}};
        p.frames.push_back(p.frames.front());
        c.change(p.frames.back(), c.width);
        const std::vector<uint8_t> file = writeFlic(p, c.flc, {sixBitPalette()});
        ASSERT_FALSE(file.empty());
        const auto layouts = pwtest::flic::frameLayouts(file);
        ASSERT_EQ(layouts.size(), 3u);
        EXPECT_EQ(layouts[1].subChunkTypes, std::vector<uint16_t>{c.delta});
        expectEveryReaderGivesTheFrames(file, p);
    }
}

// The size field of the second frame's one sub-chunk.
uint32_t secondFramesChunkSize(const std::vector<uint8_t>& file) {
    auto le32 = [&](size_t at) { return uint32_t{file[at]} | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t{file[at + 3]} << 24; };
    const size_t second = 128 + le32(128);
    return le32(second + 16);
}

// Two changed pairs of pixels with gap unchanged ones between, in one line of three (the
// line delta wins) or in the first and last of 200 (the word delta wins). Past a skip's
// 255, each 255 pixels more cost one empty packet of two bytes.
TEST(FlicDeltas, AGapPastASkipCostsTwoBytesForEvery255Pixels) {
    struct Form {
        const char* name;
        uint32_t height;
        std::vector<uint32_t> lines;
        uint16_t delta;
    };
    const Form forms[] = {{"line delta", 3, {1}, 12}, {"word delta", 200, {0, 199}, 7}};
    const struct {
        uint32_t gap, emptyPackets;
    } gaps[] = {{254, 0}, {255, 0}, {256, 1}, {509, 1}, {510, 1}, {511, 2}, {600, 2}};
    constexpr uint32_t kWidth = 700;
    for (const Form& form : forms) {
        uint32_t least = 0;
        for (const auto& g : gaps) {
            SCOPED_TRACE(std::string(form.name) + ", a gap of " + std::to_string(g.gap));
            Pictures p{kWidth, form.height, {texture(kWidth, form.height)}};
            p.frames.push_back(p.frames.front());
            for (uint32_t y : form.lines)
                for (uint32_t x : {0u, 1u, 2 + g.gap, 3 + g.gap}) changePixel(p.frames.back(), kWidth, x, y);
            const std::vector<uint8_t> file = writeFlic(p, true, {sixBitPalette()});
            ASSERT_FALSE(file.empty());
            EXPECT_EQ(pwtest::flic::frameLayouts(file)[1].subChunkTypes, std::vector<uint16_t>{form.delta});
            const uint32_t size = secondFramesChunkSize(file);
            if (g.gap == gaps[0].gap) least = size;
            EXPECT_EQ(size - least, 2 * g.emptyPackets * form.lines.size());
            expectEveryReaderGivesTheFrames(file, p);
        }
    }
}

fs::path flicDir() { return corpusDir() / "flic"; }

// The corpus's flics written again as FLC (and a.fli as FLI), with all their frames: read
// back exactly, and no larger than the smallest FLC of these frames that another encoder
// makes when each frame takes its smaller delta (measured on these frames; FLI's 6-bit
// palette chunks are as large as FLC's).
TEST(FlicDeltas, TheCorpusFlicsWrittenAgainAreReadBackExactlyAndSmall) {
    if (!fs::is_directory(flicDir())) GTEST_SKIP() << "no flic corpus at " << flicDir().string();
    const struct {
        const char* name;
        bool flc;
        size_t most;
    } cases[] = {{"a.fli", true, 96938}, {"a.fli", false, 96938}, {"2422.flc", true, 8034}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.flc ? " as FLC" : " as FLI"));
        Reader reader = readerOverPath((flicDir() / c.name).string());
        const std::vector<Frame> frames = decodeAll(reader.get());
        ASSERT_FALSE(frames.empty());
        Pictures p{frames[0].width, frames[0].height, {}};
        std::vector<std::vector<pw_color>> palettes;
        for (const Frame& f : frames) {
            p.frames.push_back(f.pixels);
            palettes.push_back(f.palette);
        }
        const std::vector<uint8_t> file = writeFlic(p, c.flc, palettes);
        ASSERT_FALSE(file.empty());
        EXPECT_LE(file.size(), c.most);
        expectEveryReaderGivesTheFrames(file, p);
        Reader again = readerOverMemory(file);
        const std::vector<Frame> back = decodeAll(again.get());
        ASSERT_EQ(back.size(), frames.size());
        for (size_t k = 0; k < back.size(); ++k) ASSERT_EQ(back[k].palette, frames[k].palette) << "frame " << k + 1;
    }
}

}  // namespace
