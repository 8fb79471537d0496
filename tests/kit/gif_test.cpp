// SPDX-License-Identifier: MIT
// Animated GIFs from flics, and one-frame GIFs of pictures, read back by Pillow, by ffmpeg
// and by giflib's reader: every frame in the flic's own colours for its share of the
// header's speed, the ring frame left out, only what changed stored after the first frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/bmp_pillow.h"
#include "support/flic_env.h"
#include "support/flic_reference.h"
#include "support/gif_reference.h"
#include "support/pcx_fixtures.h"
#include "support/test_names.h"

namespace {

using namespace pwtest::flic;
using pwtest::Rgb;
namespace fs = std::filesystem;

// The active buffer's top-left width x height pixels through the flic player's palette.
Rgb bufferRgb(const pwtest::FlicKit& kit, int width, int height) {
    Rgb rgb;
    rgb.reserve(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const ColorTriple& c = flicPalette[kit.pixel(x, y)];
            rgb.insert(rgb.end(), {c.red, c.green, c.blue});
        }
    return rgb;
}

size_t pixelsApart(const Rgb& a, const Rgb& b, int tolerance = 0) {
    if (a.size() != b.size()) return a.size() + b.size();
    size_t apart = 0;
    for (size_t i = 0; i < a.size(); i += 3)
        for (size_t c = i; c < i + 3; ++c)
            if (std::abs(int(a[c]) - int(b[c])) > tolerance) {
                ++apart;
                break;
            }
    return apart;
}

// Where frame k of the header's speed ends, in hundredths of a second, rounded to the
// nearest: an FLI counts its speed in 1/70 s, an FLC in milliseconds.
int64_t frameEnd(const uint8_t* header, int64_t k) {
    const bool fli = (header[4] | header[5] << 8) == kFli;
    const int64_t speed = fli ? (header[16] | header[17] << 8)
                              : (header[16] | header[17] << 8 | header[18] << 16 | int64_t{header[19]} << 24);
    const int64_t units = fli ? 70 : 1000;
    return (2 * k * speed * 100 + units) / (2 * units);
}

struct Progress {
    int calls = 0;
    uint16_t frame = 0, frames = 0;
    bool inOrder = true;
    static void note(void* user, uint16_t frame, uint16_t frames) {
        auto* p = static_cast<Progress*>(user);
        p->inOrder &= frame == p->frame + 1;
        ++p->calls;
        p->frame = frame;
        p->frames = frames;
    }
};

struct CorpusFlic {
    const char* name;
};
const CorpusFlic kCorpusFlics[] = {{"a.fli"}, {"2422.flc"}, {"hopper.fli"}, {"hopper_palette_chunk_second.fli"}};

class CorpusFlicToGif : public ::testing::TestWithParam<CorpusFlic> {
protected:
    void SetUp() override {
        PW_NEED_CORPUS();
        PW_NEED_PILLOW();
        if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
        path = pwtest::corpusDir() + "/flic/" + GetParam().name;
        ASSERT_EQ(pwFlicHeader(path.c_str(), header), PW_OK);
        width = header[8] | header[9] << 8;
        height = header[10] | header[11] << 8;
        frames = header[6] | header[7] << 8;
    }

    std::string path;
    uint8_t header[128];
    int width = 0, height = 0, frames = 0;
};

// The flic decoded again with its own values, frame by frame, walked beside the GIF's
// frames: each run of equal flic frames is one GIF frame, shown for the run's share of the
// header's speed, equal to those flic frames in the kit's colours, to ffmpeg's decoding of
// the flic within 1 (ffmpeg widens 6-bit colours a little differently), and to ffmpeg's
// decoding of the GIF.
TEST_P(CorpusFlicToGif, EachFrameShowsTheFlicsFrameForItsTime) {
    pwtest::FlicKit kit(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    const std::string gif = kit.env.folder.file("out.gif");
    Progress progress;
    ASSERT_EQ(pwFlicToGif(path.c_str(), gif.c_str(), Progress::note, &progress), PW_OK);
    EXPECT_EQ(progress.calls, frames);
    EXPECT_TRUE(progress.inOrder);
    EXPECT_EQ(progress.frames, frames);

    const pwtest::PillowGif pillow = pwtest::pillowGif(gif);
    ASSERT_TRUE(pillow.ok);
    EXPECT_EQ(pillow.loop, 0);
    EXPECT_TRUE(pwtest::gifLayout(gif).loopsForever);
    const std::vector<Rgb> ffmpegGif = pwtest::ffmpegGifFrames(gif, width, height);
    ASSERT_EQ(ffmpegGif.size(), pillow.frames.size());
    const std::vector<ReferenceFrame> ffmpegFlic = ffmpegFrames(path, width, height, kit.env.folder.path().string());
    ASSERT_GE(ffmpegFlic.size(), size_t(frames));

    pwtest::identityRemap();
    FlicContext ctx{};
    ASSERT_EQ(pwFlicOpen(path.c_str(), &ctx), PW_OK);
    Rgb previous;
    size_t shown = 0;   // the GIF frame that shows flic frame k
    int runStart = 0;   // the first flic frame it shows
    for (int k = 0; k < frames; ++k) {
        ASSERT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY | PW_NO_REDUCTION), 1) << "frame " << k + 1;
        const Rgb now = bufferRgb(kit, width, height);
        if (k > 0 && now != previous) {
            EXPECT_EQ(pillow.durations[shown], 10 * (frameEnd(header, k) - frameEnd(header, runStart)))
                << "GIF frame " << shown + 1;
            ++shown;
            runStart = k;
        }
        previous = now;
        ASSERT_LT(shown, pillow.frames.size()) << "frame " << k + 1;
        ASSERT_EQ(pixelsApart(pillow.frames[shown], now), 0u) << "frame " << k + 1;
        ASSERT_EQ(pixelsApart(ffmpegGif[shown], now), 0u) << "frame " << k + 1;
        Rgb reference;
        for (uint8_t v : ffmpegFlic[size_t(k)].indices) {
            const uint32_t c = ffmpegFlic[size_t(k)].palette[v];
            reference.insert(reference.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
        ASSERT_EQ(pixelsApart(pillow.frames[shown], reference, 1), 0u) << "frame " << k + 1;
    }
    pwFlicClose(&ctx);
    EXPECT_EQ(shown + 1, pillow.frames.size()) << "the ring frame, or another, was written";
    EXPECT_EQ(pillow.durations[shown], 10 * (frameEnd(header, frames) - frameEnd(header, runStart)));
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusFlicToGif, ::testing::ValuesIn(kCorpusFlics), pwtest::NameField{});

// --- small hand-made flics ------------------------------------------------------------

constexpr uint16_t kW = 16, kH = 8;

using Picture = std::vector<uint8_t>;  // kW x kH values, top row first

// A picture with a value of 0 to 3 changing from pixel to pixel, as dithering does.
Picture noise() {
    Picture p(kW * kH);
    for (int i = 0; i < kW * kH; ++i) p[size_t(i)] = uint8_t((i * 7 + i / kW * 3 + i * i / 5) % 4);
    return p;
}

Bytes literal(const Picture& p) { return chunk(16, p); }

// Black, red, green, blue at entries 0 to 3.
Bytes fourColors() { return chunk(4, colors({{0, {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}}})); }

class FlicFixtureToGif : public ::testing::Test {
protected:
    FlicFixtureToGif() : kit(kW, kH) {}

    // Writes the flic of these frames (FLC, 30 ms a frame) as a GIF and reads it back.
    void convert(const std::vector<std::vector<Bytes>>& frames, uint32_t speed = 30) {
        std::vector<Bytes> chunks;
        for (const std::vector<Bytes>& subChunks : frames) chunks.push_back(frame(subChunks));
        flicPath = kit.save("test.flc", file(header(kFlc, uint16_t(frames.size()), kW, kH, speed), chunks));
        gifPath = kit.env.folder.file("test.gif");
        ASSERT_EQ(pwFlicToGif(flicPath.c_str(), gifPath.c_str(), nullptr, nullptr), PW_OK);
        pillow = pwtest::pillowGif(gifPath);
        layout = pwtest::gifLayout(gifPath);
        ASSERT_TRUE(pillow.ok);
        ASSERT_TRUE(layout.ok);
        ASSERT_EQ(pillow.frames.size(), layout.images.size());
    }

    static Rgb rgbOf(const Picture& p, const std::vector<ColorTriple>& palette) {
        Rgb rgb;
        for (uint8_t v : p) rgb.insert(rgb.end(), {palette[v].red, palette[v].green, palette[v].blue});
        return rgb;
    }

    pwtest::FlicKit kit;
    std::string flicPath, gifPath;
    pwtest::PillowGif pillow;
    pwtest::GifLayout layout;
};

const std::vector<ColorTriple> kFour = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

TEST_F(FlicFixtureToGif, EqualFramesAreOneFrameWithTheirDelaysAdded) {
    PW_NEED_PILLOW();
    const Picture a = noise();
    Picture b = a;
    b[20] ^= 1;
    // Frame 2 has no chunk at all, frame 3 the same picture again.
    convert({{fourColors(), literal(a)}, {}, {literal(a)}, {literal(b)}});
    ASSERT_EQ(pillow.frames.size(), 2u);
    EXPECT_EQ(pillow.durations, (std::vector<int>{90, 30}));
    EXPECT_EQ(pillow.frames[0], rgbOf(a, kFour));
    EXPECT_EQ(pillow.frames[1], rgbOf(b, kFour));
    EXPECT_TRUE(layout.loopsForever);
}

TEST_F(FlicFixtureToGif, AColourTheGlobalTableLacksComesInALocalTable) {
    PW_NEED_PILLOW();
    // Red and green only in the first frame; then entry 1 turns from red to blue, which
    // changes the colour of the left half without changing a value.
    Picture p(kW * kH, 2);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW / 2; ++x) p[size_t(y * kW + x)] = 1;
    convert({{fourColors(), literal(p)}, {chunk(4, colors({{1, {0, 0, 255}}}))}});
    ASSERT_EQ(layout.images.size(), 2u);
    EXPECT_FALSE(layout.images[0].localTable);
    EXPECT_TRUE(layout.images[1].localTable);
    const auto& second = layout.images[1];
    EXPECT_EQ((std::vector<int>{second.left, second.top, second.width, second.height}),
              (std::vector<int>{0, 0, kW / 2, kH}));
    EXPECT_EQ(pillow.frames[0], rgbOf(p, kFour));
    EXPECT_EQ(pillow.frames[1], rgbOf(p, {{0, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 0, 255}}));
}

struct ChangeCase {
    const char* name;
    std::vector<int> changed;  // pixel numbers, top row first
    std::vector<int> rect;     // left, top, width, height
    bool transparent;          // unchanged pixels inside it are transparent
};

class ChangedRectangle : public FlicFixtureToGif, public ::testing::WithParamInterface<ChangeCase> {};

// Over a dithered picture: a solid block holds no unchanged pixel; two pixels far apart
// hold many between them, which are smaller stored as one transparent index.
TEST_P(ChangedRectangle, OnlyTheRectangleThatChangedIsStored) {
    PW_NEED_PILLOW();
    const Picture a = noise();
    Picture b = a;
    for (int i : GetParam().changed) b[size_t(i)] = uint8_t((b[size_t(i)] + 1) % 4);
    convert({{fourColors(), literal(a)}, {literal(b)}});
    ASSERT_EQ(layout.images.size(), 2u);
    const auto& second = layout.images[1];
    EXPECT_EQ((std::vector<int>{second.left, second.top, second.width, second.height}), GetParam().rect);
    EXPECT_EQ(second.transparent >= 0, GetParam().transparent);
    EXPECT_FALSE(second.localTable);
    EXPECT_EQ(pillow.frames[1], rgbOf(b, kFour));
}

INSTANTIATE_TEST_SUITE_P(
    Fixture, ChangedRectangle,
    ::testing::Values(ChangeCase{"a block", {3 * kW + 5, 3 * kW + 6, 3 * kW + 7, 4 * kW + 5, 4 * kW + 6, 4 * kW + 7},
                                 {5, 3, 3, 2}, false},
                      ChangeCase{"two pixels far apart", {1 * kW + 1, 6 * kW + 14}, {1, 1, 14, 6}, true}),
    pwtest::NameField{});

struct DelayCase {
    const char* name;
    uint16_t type;
    uint32_t speed;
    std::vector<int> delays;  // hundredths of a second, by hand
};

class FrameDelays : public FlicFixtureToGif, public ::testing::WithParamInterface<DelayCase> {};

// Each delay is the frame's rounded end less the rounded end before it, so the rounding
// never adds up: the whole lasts what the frames last.
TEST_P(FrameDelays, CarryTheRoundingToTheNextFrame) {
    PW_NEED_PILLOW();
    const DelayCase& c = GetParam();
    std::vector<Bytes> chunks;
    Picture p(kW * kH, 0);
    for (size_t f = 0; f < c.delays.size(); ++f) {
        p[f] = 1;  // every frame another picture
        chunks.push_back(f == 0 ? frame({fourColors(), literal(p)}) : frame({literal(p)}));
    }
    const Bytes head = header(c.type, uint16_t(chunks.size()), kW, kH, c.speed);
    const std::string flic = kit.save("delays.fli", file(head, chunks));
    const std::string gif = kit.env.folder.file("delays.gif");
    ASSERT_EQ(pwFlicToGif(flic.c_str(), gif.c_str(), nullptr, nullptr), PW_OK);
    std::vector<int> delays;
    for (const auto& image : pwtest::gifLayout(gif).images) delays.push_back(image.delay);
    EXPECT_EQ(delays, c.delays);
}

INSTANTIATE_TEST_SUITE_P(
    Fixture, FrameDelays,
    ::testing::Values(DelayCase{"FLI 5 seventieths", kFli, 5, {7, 7, 7, 8, 7, 7, 7}},  // 0.5 s in all
                      DelayCase{"FLC 171 ms", kFlc, 171, {17, 17, 17, 17, 18}},      // 0.855 s
                      DelayCase{"FLC 15 ms", kFlc, 15, {2, 1, 2, 1}}),               // halves round up
    pwtest::NameField{});

// A 4-bit picture's values live from entry 10 on; its GIF holds its own 16 colours.
TEST(PictureToGif, OneFrameInThePicturesOwnColours) {
    PW_NEED_PILLOW();
    pwtest::FlicKit kit(kW, kH);
    PwColorTable table{10, 16, {}};
    Rgb expected;
    for (int i = 0; i < 16; ++i) table.colors[i] = {uint8_t(i * 16), uint8_t(255 - i * 8), uint8_t(i * i)};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int value = (x + 3 * y) % 16;
            kit.pixel(x, y) = uint8_t(10 + value);
            const ColorTriple& c = table.colors[value];
            expected.insert(expected.end(), {c.red, c.green, c.blue});
        }
    const std::string gif = kit.env.folder.file("picture.gif");
    PwGifWriter* writer = nullptr;
    ASSERT_EQ(pwGifBegin(gif.c_str(), kW, kH, &writer), PW_OK);
    ASSERT_EQ(pwGifFrame(writer, &table, 0), PW_OK);
    ASSERT_EQ(pwGifEnd(writer, true), PW_OK);
    const pwtest::PillowGif pillow = pwtest::pillowGif(gif);
    ASSERT_TRUE(pillow.ok);
    ASSERT_EQ(pillow.frames.size(), 1u);
    EXPECT_EQ(pillow.frames[0], expected);
}

// A frame of noise in 256 colours encodes to several times 64 KiB, more than one write of
// the platform's 16-bit count can take.
TEST(PictureToGif, AFrameOfMoreThan64KiBIsWrittenWhole) {
    PW_NEED_PILLOW();
    constexpr int kBigW = 512, kBigH = 384;
    pwtest::FlicKit kit(kBigW, kBigH);
    PwColorTable table{0, 256, {}};
    for (int i = 0; i < 256; ++i) table.colors[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    Rgb expected;
    uint32_t seed = 12345;
    for (int y = 0; y < kBigH; ++y)
        for (int x = 0; x < kBigW; ++x) {
            seed = seed * 1103515245u + 12345u;
            const auto value = static_cast<uint8_t>(seed >> 16);
            kit.pixel(x, y) = value;
            const ColorTriple& c = table.colors[value];
            expected.insert(expected.end(), {c.red, c.green, c.blue});
        }
    const std::string gif = kit.env.folder.file("big.gif");
    PwGifWriter* writer = nullptr;
    ASSERT_EQ(pwGifBegin(gif.c_str(), kBigW, kBigH, &writer), PW_OK);
    ASSERT_EQ(pwGifFrame(writer, &table, 0), PW_OK);
    ASSERT_EQ(pwGifEnd(writer, true), PW_OK);
    EXPECT_GT(std::filesystem::file_size(gif), 2u * 65536u);
    const pwtest::PillowGif pillow = pwtest::pillowGif(gif);
    ASSERT_TRUE(pillow.ok);
    ASSERT_EQ(pillow.frames.size(), 1u);
    EXPECT_TRUE(pillow.frames[0] == expected) << "the GIF's picture is not the buffer's";
}

// --- what fails leaves what was there --------------------------------------------------

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// --- frames of deltas ------------------------------------------------------------------

// A type 12 delta that writes value in n pixels of row y, from column x.
Bytes byteDeltaRow(uint16_t y, uint8_t x, uint8_t n, uint8_t value) {
    Bytes data;
    put16(data, y);
    put16(data, 1);  // one line
    data += {1, x, n};
    data.insert(data.end(), n, value);
    return chunk(12, data);
}

// A type 7 delta that skips down to row 2 and writes a pair at column 4 there, then skips
// to row 6 and writes only its last column's pixel.
Bytes wordDeltaRows(uint8_t value) {
    Bytes data;
    put16(data, 2);             // lines
    put16(data, 0x10000 - 2);   // skip 2 lines
    put16(data, 1);             // one packet: skip 4, one pair
    data += {4, 1, value, value};
    put16(data, 0x10000 - 3);   // skip 3 lines
    put16(data, 0x8000 | value);
    put16(data, 0);             // no packets
    return chunk(7, data);
}

// The flic player tells the GIF writer which rows it drew, and only those are compared
// while the colours stay: the GIF must be the one that comparing every row gives.
TEST_F(FlicFixtureToGif, FramesOfDeltasGiveTheGifThatComparingEveryRowGives) {
    PW_NEED_PILLOW();
    const std::vector<std::vector<Bytes>> frames = {
        {fourColors(), literal(noise())},
        {byteDeltaRow(5, 2, 3, 3)},
        {wordDeltaRows(1)},
        {},
        {chunk(4, colors({{2, {255, 255, 0}}}))},  // value 2 turns yellow wherever it is
        {byteDeltaRow(0, 0, kW, 1), byteDeltaRow(7, 10, 2, 0)},
        {chunk(13, {})},
        {chunk(15, solidByteRun(kW, kH, 2))},
    };
    convert(frames);
    const std::string whole = kit.env.folder.file("every-row.gif");
    PwGifWriter* gif = nullptr;
    ASSERT_EQ(pwGifBegin(whole.c_str(), kW, kH, &gif), PW_OK);
    pwtest::identityRemap();
    FlicContext ctx{};
    ASSERT_EQ(pwFlicOpen(flicPath.c_str(), &ctx), PW_OK);
    PwColorTable table;
    for (size_t k = 0; k < frames.size(); ++k) {
        ASSERT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_REDUCTION | PW_NO_DELAY), 1) << "frame " << k + 1;
        pwFlicColors(&table);
        ASSERT_EQ(pwGifFrame(gif, &table, 3), PW_OK) << "frame " << k + 1;  // 30 ms
    }
    pwFlicClose(&ctx);
    ASSERT_EQ(pwGifEnd(gif, true), PW_OK);
    EXPECT_EQ(contents(gifPath), contents(whole));
    EXPECT_EQ(layout.images.size(), frames.size() - 1) << "the empty frame adds its delay to the one before";
}

class GifFailure : public ::testing::Test {
protected:
    GifFailure() : kit(kW, kH) {
        std::ofstream(target) << "an earlier file";
        flic = kit.save("ok.flc", file(header(kFlc, 1, kW, kH, 30), {frame({fourColors(), literal(noise())})}));
    }
    ~GifFailure() override {
        EXPECT_EQ(contents(target), "an earlier file");
        for (const auto& entry : fs::directory_iterator(kit.env.folder.path()))
            EXPECT_EQ(entry.path().filename().string().find(".old.gif"), std::string::npos) << "left behind";
    }

    // A writer of the target that took one frame of the buffer in the player's colours.
    PwGifWriter* writerWithAFrame() {
        PwGifWriter* writer = nullptr;
        EXPECT_EQ(pwGifBegin(target.c_str(), kW, kH, &writer), PW_OK);
        pwFlicColors(&table);
        EXPECT_EQ(pwGifFrame(writer, &table, 3), PW_OK);
        return writer;
    }

    pwtest::FlicKit kit;
    std::string target = kit.env.folder.file("old.gif");
    std::string flic;
    PwColorTable table{};
};

TEST_F(GifFailure, AWriterEndedWithoutKeepingLeavesTheEarlierFile) {
    EXPECT_EQ(pwGifEnd(writerWithAFrame(), false), PW_OK);
}

TEST_F(GifFailure, ARefusedFrameFailsTheWholeGif) {
    PwGifWriter* writer = writerWithAFrame();
    table.count = 0;
    EXPECT_EQ(pwGifFrame(writer, &table, 3), PW_MAKE_FAILED);
    table.count = 256;
    EXPECT_EQ(pwGifFrame(writer, &table, 3), PW_MAKE_FAILED) << "a writer that failed stays failed";
    EXPECT_EQ(pwGifEnd(writer, true), PW_MAKE_FAILED);
}

// The disk refuses the bytes past 300 (as a full one would): the GIF of 12 changing
// frames cannot be written whole.
TEST_F(GifFailure, AWriteThatFallsShortLeavesTheEarlierFile) {
    std::vector<Bytes> frames = {frame({fourColors(), literal(noise())})};
    for (int f = 1; f < 12; ++f) {
        Picture p = noise();
        for (uint8_t& v : p) v = uint8_t((v + f) % 4);
        frames.push_back(frame({literal(p)}));
    }
    const std::string many = kit.save("many.flc", file(header(kFlc, 12, kW, kH, 30), frames));
    {
        pwtest::FileSizeLimit limit(300);
        EXPECT_EQ(pwFlicToGif(many.c_str(), target.c_str(), nullptr, nullptr), PW_MAKE_FAILED);
    }
    // With room again the same file is written, larger than the limit was.
    const std::string again = kit.env.folder.file("again.gif");
    ASSERT_EQ(pwFlicToGif(many.c_str(), again.c_str(), nullptr, nullptr), PW_OK);
    EXPECT_GT(fs::file_size(again), 300u);
}

TEST_F(GifFailure, AFlicThatCannotBeConvertedGivesItsReason) {
    const int open = pwtest::openFileCount();
    const std::string notAFlic = kit.save("not.flc", Bytes(200, 7));
    const std::string missing = kit.env.folder.file("missing.flc");
    EXPECT_EQ(pwFlicToGif(missing.c_str(), target.c_str(), nullptr, nullptr), PW_CANNOT_OPEN);
    EXPECT_EQ(pwFlicToGif(notAFlic.c_str(), target.c_str(), nullptr, nullptr), PW_NOT_THIS_FORMAT);
    const std::string big = kit.save("big.flc", file(header(kFlc, 1, kW + 1, kH, 30), {frame({fourColors()})}));
    EXPECT_EQ(pwFlicToGif(big.c_str(), target.c_str(), nullptr, nullptr), PW_MAKE_FAILED) << "larger than the buffer";
    const std::string none = kit.save("none.flc", file(header(kFlc, 1, kW, kH, 30), {}));
    EXPECT_EQ(pwFlicToGif(none.c_str(), target.c_str(), nullptr, nullptr), PW_MAKE_FAILED) << "no frame";
    const std::string nowhere = kit.env.folder.file("no/such/folder.gif");
    EXPECT_EQ(pwFlicToGif(flic.c_str(), nowhere.c_str(), nullptr, nullptr), PW_MAKE_FAILED);
    EXPECT_EQ(pwtest::openFileCount(), open);
}

}  // namespace
