// SPDX-License-Identifier: MIT
// The core's reading of deep-colour flics: files of 15, 16 and 24 bits a pixel, of the
// plain and the extended FLC type, built with every deep chunk kind and the chunks a
// reader passes over, decode frame for frame as ffmpeg decodes them; headers of other
// depths, chunks of the other depth's kinds and chunks cut short are refused with their
// reasons, keeping what was drawn.
#include <string>

#include "core_helpers.h"
#include "support/deep_flic_writer.h"
#include "support/flic_reference.h"
#include "support/headless_env.h"
#include "support/test_names.h"

using namespace coretest;
namespace deep = pwtest::deepflic;
namespace made = pwtest::flic;
using made::Bytes;

namespace {

struct Decoded {
    std::vector<std::vector<uint8_t>> frames;  // rows of red, green, blue, no padding
    pw_result last = PW_END;                   // what ended the frames
    std::string why;
};

// Every frame into one image handed back each time (so that only changed rows are
// copied), or into a new one each time.
Decoded decodeRgb(const Bytes& bytes, bool reuse) {
    Decoded d;
    Reader reader = readerOverMemory(bytes);
    pw_info info{};
    if (pw_reader_info(reader.get(), &info) != PW_OK) {
        d.why = pw_reader_error(reader.get());
        return d;
    }
    Image kept;
    for (;;) {
        pw_image* image = reuse ? kept.release() : nullptr;
        const pw_result result = pw_reader_next(reader.get(), &image, nullptr);
        kept.reset(image);
        if (result != PW_OK && result != PW_ERROR_CORRUPT) {
            d.last = result;
            if (result != PW_END) d.why = pw_reader_error(reader.get());
            // A frame the file ends inside is given as far as it was drawn.
            if (result == PW_ERROR_TRUNCATED && image) d.frames.push_back(frameOf(image, 0).pixels);
            return d;
        }
        if (result == PW_ERROR_CORRUPT && d.why.empty()) d.why = pw_reader_error(reader.get());
        d.frames.push_back(frameOf(image, 0).pixels);
        if (!reuse) kept.reset();
    }
}

struct DeepCase {
    const char* name;
    uint16_t type, depth;
    uint32_t bitsPerPixel;  // what the reader says the pixels hold
    uint16_t width, height;
};

void PrintTo(const DeepCase& c, std::ostream* os) { *os << c.name; }

const DeepCase kDeepCases[] = {
    {"15 bits", made::kFlc, 15, 15, 37, 9},
    {"16 bits said and 15 held", made::kFlc, 16, 15, 40, 6},
    {"24 bits", made::kFlc, 24, 24, 33, 7},
    {"extended 15 bits", deep::kExtended, 15, 15, 20, 11},
    {"extended 16 bits", deep::kExtended, 16, 16, 37, 9},
    {"extended 24 bits", deep::kExtended, 24, 24, 40, 6},
};

class CoreDeepFlic : public ::testing::TestWithParam<DeepCase> {};

TEST_P(CoreDeepFlic, HeaderSaysRgbFramesOfTheFilesDepth) {
    const DeepCase& c = GetParam();
    const deep::Animation a = deep::everyChunkKind(c.type, c.depth, c.width, c.height);
    Reader reader = readerOverMemory(a.file);
    pw_info info{};
    ASSERT_EQ(pw_reader_info(reader.get(), &info), PW_OK) << pw_reader_error(reader.get());
    EXPECT_EQ(info.format, PW_FORMAT_FLC);
    EXPECT_EQ(info.pixels, PW_PIXELS_RGB);
    EXPECT_EQ(info.bits_per_pixel, c.bitsPerPixel);
    EXPECT_EQ(info.colors, 0u);
    EXPECT_EQ(info.frames, a.frames.size());
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.delay_ms, 40u);
}

TEST_P(CoreDeepFlic, EveryFrameIsWhatFfmpegDecodes) {
    if (!made::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    const DeepCase& c = GetParam();
    const deep::Animation a = deep::everyChunkKind(c.type, c.depth, c.width, c.height);
    pwtest::TempFolder tmp;
    const std::string path = tmp.file("deep.flc");
    made::save(path, a.file);
    const std::vector<uint8_t> raw = made::ffmpegRawVideo(path, "rgb24");
    const size_t frameBytes = size_t{c.width} * c.height * 3;
    ASSERT_EQ(raw.size(), a.frames.size() * frameBytes) << "ffmpeg's frames";
    for (const bool reuse : {false, true}) {
        const Decoded d = decodeRgb(a.file, reuse);
        EXPECT_EQ(d.last, PW_END) << d.why;
        ASSERT_EQ(d.frames.size(), a.frames.size()) << d.why;
        for (size_t k = 0; k < d.frames.size(); ++k) {
            const std::vector<uint8_t> want(raw.begin() + static_cast<long>(k * frameBytes),
                                            raw.begin() + static_cast<long>((k + 1) * frameBytes));
            ASSERT_EQ(d.frames[k], want) << "frame " << k + 1 << (reuse ? " into the image handed back" : "");
            // Each frame changes the picture, so that no chunk kind goes untested.
            if (k > 0) {
                ASSERT_NE(d.frames[k], d.frames[k - 1]) << "frame " << k + 1;
            }
        }
    }
}

TEST_P(CoreDeepFlic, RewindingGivesTheSameFramesAgain) {
    const DeepCase& c = GetParam();
    const deep::Animation a = deep::everyChunkKind(c.type, c.depth, c.width, c.height);
    Reader reader = readerOverMemory(a.file);
    const std::vector<Frame> first = decodeAll(reader.get());
    ASSERT_EQ(pw_reader_rewind(reader.get()), PW_OK) << pw_reader_error(reader.get());
    const std::vector<Frame> again = decodeAll(reader.get());
    ASSERT_EQ(first.size(), a.frames.size());
    EXPECT_TRUE(first == again);
}

INSTANTIATE_TEST_SUITE_P(Depths, CoreDeepFlic, ::testing::ValuesIn(kDeepCases), pwtest::NameField());

struct DepthCase {
    const char* name;
    uint16_t type, depth;
    pw_result result;
    pw_pixels pixels;      // on PW_OK
    const char* reason;    // on a refusal: in the reader's reason
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

const DepthCase kDepthCases[] = {
    {"FLC of 32 bits", made::kFlc, 32, PW_ERROR_UNSUPPORTED, PW_PIXELS_RGB,
     "FLC: the header's depth of 32 bits a pixel is none of 8, 15, 16 and 24"},
    {"extended of 12 bits", deep::kExtended, 12, PW_ERROR_UNSUPPORTED, PW_PIXELS_RGB, "depth of 12 bits"},
    {"FLC of 1 bit", made::kFlc, 1, PW_ERROR_UNSUPPORTED, PW_PIXELS_RGB, "depth of 1 bits"},
    {"FLC of 0 bits is 8", made::kFlc, 0, PW_OK, PW_PIXELS_INDEXED, ""},
    {"FLC of 8 bits", made::kFlc, 8, PW_OK, PW_PIXELS_INDEXED, ""},
    {"extended of 8 bits", deep::kExtended, 8, PW_OK, PW_PIXELS_INDEXED, ""},
    // FLI has no deep-colour kind: whatever its field says, it is 8 bits.
    {"FLI that says 16", made::kFli, 16, PW_OK, PW_PIXELS_INDEXED, ""},
};

class CoreFlicDepthField : public ::testing::TestWithParam<DepthCase> {};

TEST_P(CoreFlicDepthField, IsReadOrRefusedWithItsReason) {
    const DepthCase& c = GetParam();
    const Bytes file = made::file(deep::header(c.type, c.depth, 1, 8, 2, 40),
                                  {made::frame({made::chunk(13, {})})});
    Reader reader = readerOverMemory(file);
    pw_info info{};
    ASSERT_EQ(pw_reader_info(reader.get(), &info), c.result) << pw_reader_error(reader.get());
    if (c.result == PW_OK) {
        EXPECT_EQ(info.pixels, c.pixels);
        EXPECT_EQ(info.bits_per_pixel, 8u);
        pw_image* image = nullptr;
        EXPECT_EQ(pw_reader_next(reader.get(), &image, nullptr), PW_OK) << pw_reader_error(reader.get());
        pw_image_free(image);
    } else {
        EXPECT_NE(std::string(pw_reader_error(reader.get())).find(c.reason), std::string::npos)
            << pw_reader_error(reader.get());
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, CoreFlicDepthField, ::testing::ValuesIn(kDepthCases), pwtest::NameField());

// A picture as the reader gives it, from the writer's picture and a frame that draws only it.
std::vector<uint8_t> shownAlone(uint16_t depth, const Bytes& frameChunk) {
    const uint16_t type = depth == 8 ? made::kFlc : deep::kExtended;
    const Decoded d = decodeRgb(made::file(deep::header(type, depth, 1, 9, 4, 40), {made::frame({frameChunk})}), false);
    EXPECT_EQ(d.frames.size(), 1u) << d.why;
    return d.frames.empty() ? std::vector<uint8_t>{} : d.frames[0];
}

struct BrokenCase {
    const char* name;
    uint16_t depth;
    // The first frame's sub-chunks, then the second frame's, from a good 9 x 4 picture.
    std::vector<Bytes> (*firstFrame)(const deep::Picture& p);
    const char* reason;
    uint32_t rowsDrawn;  // rows of the first frame that hold the picture; the rest black
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

Bytes cut(Bytes data, size_t keep) {
    data.resize(keep);
    return data;
}

const BrokenCase kBrokenCases[] = {
    {"line delta in a 24-bit flic", 24,
     [](const deep::Picture& p) { return std::vector<Bytes>{made::chunk(12, {0, 0, 1, 0, 0}), made::chunk(26, deep::literal(p))}; },
     "sub-chunk 1 (type 12, line delta) is of a kind that flics of 24 bits a pixel do not hold", 4},
    {"uncompressed pixels in an 8-bit flic", 8,
     [](const deep::Picture& p) { return std::vector<Bytes>{made::chunk(26, deep::literal(p)), made::chunk(16, Bytes(36, 7))}; },
     "sub-chunk 1 (type 26, uncompressed pixel) is of a kind that flics of 8 bits a pixel do not hold", 4},
    {"pixel delta in an 8-bit flic", 8,
     [](const deep::Picture&) { return std::vector<Bytes>{made::chunk(27, {1, 0, 1, 0, 0, 1, 7, 7}), made::chunk(16, Bytes(36, 7))}; },
     "(type 27, pixel delta) is of a kind that flics of 8 bits", 4},
    {"uncompressed pixels cut after two rows", 16,
     [](const deep::Picture& p) { return std::vector<Bytes>{made::chunk(26, cut(deep::literal(p), 2 * 10 * 2))}; },
     "the uncompressed pixel chunk (sub-chunk 1) ends before its data", 2},
    {"pixel runs cut after three rows", 24,
     [](const deep::Picture& p) {
         deep::Picture top = p;
         top.height = 3;
         top.pixels.resize(3 * 9 * 3);
         // And the fourth row's packet count.
         return std::vector<Bytes>{made::chunk(25, cut(deep::pixelRuns(p), deep::pixelRuns(top).size() + 1))};
     },
     "the pixel-run chunk (sub-chunk 1) ends before its data", 3},
    {"a sub-chunk that claims more than its frame", 15,
     [](const deep::Picture& p) {
         Bytes c = made::chunk(26, deep::literal(p));
         c[0] = static_cast<uint8_t>(c[0] + 40);
         return std::vector<Bytes>{c};
     },
     "sub-chunk 1 (type 26) claims", 0},
};

class CoreBrokenDeepFlic : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(CoreBrokenDeepFlic, KeepsWhatWasDrawnSaysWhyAndDrawsTheNextFrame) {
    const BrokenCase& c = GetParam();
    const uint32_t bpp = c.depth == 24 ? 3 : c.depth == 8 ? 1 : 2;
    const deep::Picture p = deep::patterned(9, 4, c.depth == 8 ? 2 : bpp, 11);
    const Bytes next = made::chunk(c.depth == 8 ? 16 : 26, c.depth == 8 ? Bytes(36, 9) : deep::literal(p));
    const uint16_t type = c.depth == 8 ? made::kFlc : deep::kExtended;
    const Bytes file = made::file(deep::header(type, c.depth, 2, 9, 4, 40), {made::frame(c.firstFrame(p)), made::frame({next})});
    const Decoded d = decodeRgb(file, true);
    ASSERT_EQ(d.frames.size(), 2u) << d.why;
    EXPECT_EQ(d.last, PW_END);
    EXPECT_NE(d.why.find(c.reason), std::string::npos) << d.why;
    EXPECT_NE(d.why.find("frame 1"), std::string::npos) << d.why;
    // The good picture, as a frame of its own draws it.
    const std::vector<uint8_t> whole = shownAlone(c.depth, c.firstFrame(p).back());
    const size_t row = 9 * (c.depth == 8 ? 1 : 3);
    ASSERT_EQ(whole.size(), 4 * row);
    std::vector<uint8_t> want(whole.begin(), whole.begin() + static_cast<long>(c.rowsDrawn * row));
    want.resize(4 * row, 0);
    EXPECT_EQ(d.frames[0], want);
    EXPECT_EQ(d.frames[1], shownAlone(c.depth, next));
}

INSTANTIATE_TEST_SUITE_P(Chunks, CoreBrokenDeepFlic, ::testing::ValuesIn(kBrokenCases), pwtest::NameField());

TEST(CoreDeepFlicEnd, AFileThatEndsInsideADeepFrameKeepsItsRowsAndSaysSo) {
    const deep::Picture p = deep::patterned(9, 4, 3, 12);
    const Bytes whole = made::file(deep::header(made::kFlc, 24, 2, 9, 4, 40),
                                   {made::frame({made::chunk(26, deep::literal(p))}),
                                    made::frame({made::chunk(26, deep::literal(deep::touched(p, 3)))})});
    const Decoded good = decodeRgb(whole, false);
    ASSERT_EQ(good.frames.size(), 2u) << good.why;
    // Cut inside the second frame's second row.
    const Decoded d = decodeRgb(cut(whole, whole.size() - 3 * 10 * 3 + 4), false);
    EXPECT_EQ(d.last, PW_ERROR_TRUNCATED);
    EXPECT_NE(d.why.find("FLC: the file ends inside frame 2"), std::string::npos) << d.why;
    ASSERT_EQ(d.frames.size(), 2u);
    EXPECT_EQ(d.frames[0], good.frames[0]);
    // The second frame's first row, drawn over the first frame's picture.
    const size_t row = 9 * 3;
    std::vector<uint8_t> want(good.frames[1].begin(), good.frames[1].begin() + static_cast<long>(row));
    want.insert(want.end(), good.frames[0].begin() + static_cast<long>(row), good.frames[0].end());
    EXPECT_EQ(d.frames[1], want);
}

}  // namespace
