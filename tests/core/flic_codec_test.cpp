// SPDX-License-Identifier: MIT
// The core's FLI/FLC reader and writer against the kit's player and writer: the corpus's
// real flics frame by frame, small made files of every chunk kind, the fuzzers' broken
// files, rewinding, the three inputs, and the writer's bytes and refusals.
#include <filesystem>
#include <random>

#include "core_helpers.h"
#include "flic_kit_reference.h"
#include "support/flic_writer.h"

using namespace coretest;
namespace fs = std::filesystem;
namespace made = pwtest::flic;

namespace {

// The kit's frames in the core's terms; the header counts how many are wanted.
std::vector<Frame> kitFrames(const std::vector<uint8_t>& bytes, uint32_t width, uint32_t height, uint32_t count,
                             uint32_t delayMs) {
    std::vector<Frame> frames;
    // A flic header holds its sizes in 16 bits, hence the casts. The count keeps the ring frame
    // that may follow the last counted frame out of the comparison.
    for (const kitflic::Frame& k : kitflic::decode(bytes, static_cast<uint16_t>(width), static_cast<uint16_t>(height), count)) {
        Frame f;
        f.width = width;
        f.height = height;
        f.pixels = k.pixels;
        // The test i + 2 < size walks whole triples only and copes with an empty palette, where
        // size - 2 would wrap round to a huge number.
        for (size_t i = 0; i + 2 < k.rgb.size(); i += 3) f.palette.push_back({k.rgb[i], k.rgb[i + 1], k.rgb[i + 2]});
        // The delay is taken from the caller because a flic has one speed for the whole file;
        // every frame gets the same value.
        f.delayMs = delayMs;
        frames.push_back(f);
    }
    return frames;
}

pw_info infoOf(pw_reader* reader) {
    pw_info info{};
    // EXPECT and not ASSERT, since an ASSERT can only stand in a function that returns void. After
    // a failure the caller goes on with whatever is in info, which started as zeros.
    EXPECT_EQ(pw_reader_info(reader, &info), PW_OK) << pw_reader_error(reader);
    return info;
}

// Frames are compared one by one, so that a failure names the first frame that differs.
void expectSameFrames(const std::vector<Frame>& got, const std::vector<Frame>& want, const std::string& what) {
    // The counts are compared first because the loop indexes got by want's length. An ASSERT
    // leaves only this function, so the test that called it carries on. Kind, width and height are
    // not compared here.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t k = 0; k < want.size(); ++k) {
        ASSERT_EQ(got[k].pixels, want[k].pixels) << what << ": frame " << k + 1;
        ASSERT_EQ(got[k].palette, want[k].palette) << what << ": frame " << k + 1;
        ASSERT_EQ(got[k].delayMs, want[k].delayMs) << what << ": frame " << k + 1;
    }
}

fs::path flicDir() { return corpusDir() / "flic"; }

// This is a macro because GTEST_SKIP returns from the function it stands in: inside a helper it
// would leave the helper and let the test run on. The do-while makes it a single statement.
#define NEED_FLIC_CORPUS()                                                                          \
    do {                                                                                            \
        if (!fs::is_directory(flicDir())) GTEST_SKIP() << "no flic corpus at " << flicDir().string(); \
    } while (0)

struct RealFlic {
    const char* name;
    pw_format format;  // hopper.fli is an FLC file under an FLI name
    uint32_t frames;   // the header's count: the ring frame after them is none of them
    // The value the reader should report after converting the header's speed: 5 seventieths are
    // 5000 / 70 = 71.4, given as 71.
    uint32_t delayMs;
};

// GoogleTest finds this by argument lookup and prints the file's name for a failing parameter,
// where it would otherwise dump the struct's bytes.
void PrintTo(const RealFlic& f, std::ostream* os) { *os << f.name; }

const RealFlic kRealFlics[] = {
    {"a.fli", PW_FORMAT_FLI, 384, 71},  // speed 5 seventieths
    {"2422.flc", PW_FORMAT_FLC, 27, 171},
    {"hopper.fli", PW_FORMAT_FLC, 1, 40},  // its frame claims a byte past the file's end
    {"hopper_palette_chunk_second.fli", PW_FORMAT_FLC, 1, 40},
};

// SetUp loads the file anew for each test, and the tests make their own readers over bytes or
// path. As a member, bytes outlives the readers in a test's body.
class CoreFlicCorpus : public ::testing::TestWithParam<RealFlic> {
protected:
    void SetUp() override {
        // It has to come before the file is read. After a skip in SetUp GoogleTest does not run
        // the test's body, so the tests need no check of their own.
        NEED_FLIC_CORPUS();
        path = (flicDir() / GetParam().name).string();
        bytes = readBytes(path);
    }
    std::string path;
    std::vector<uint8_t> bytes;
};

TEST_P(CoreFlicCorpus, GivesEveryFrameAsTheKitsPlayerDecodesIt) {
    const RealFlic& file = GetParam();
    Reader reader = readerOverMemory(bytes);
    const pw_info info = infoOf(reader.get());
    EXPECT_EQ(info.format, file.format);
    EXPECT_EQ(info.frames, file.frames);
    EXPECT_EQ(info.delay_ms, file.delayMs);
    EXPECT_EQ(info.pixels, PW_PIXELS_INDEXED);
    EXPECT_EQ(info.colors, 256u);
    pw_result last = PW_OK;
    const std::vector<Frame> got = decodeAll(reader.get(), &last);
    // This holds for hopper.fli too: its last frame claims one byte more than the file has, and
    // that must still count as a normal end and not as a truncated file.
    EXPECT_EQ(last, PW_END) << pw_reader_error(reader.get());
    // The kit is given the size, count and delay that the core read from the header. The format,
    // count and delay have been held against the table above, so a wrong one does not go
    // unnoticed.
    const std::vector<Frame> want = kitFrames(bytes, info.width, info.height, info.frames, info.delay_ms);
    // Checked apart from the comparison, so that a reference that decodes too few frames is not
    // mistaken for a mistake in the core.
    ASSERT_EQ(want.size(), file.frames) << "the kit's player";
    expectSameFrames(got, want, file.name);
}

TEST_P(CoreFlicCorpus, GivesTheSameFramesAgainAfterARewind) {
    Reader reader = readerOverMemory(bytes);
    const pw_info info = infoOf(reader.get());
    const std::vector<Frame> first = decodeAll(reader.get());
    // An early stop in the first pass would otherwise make two equally short lists compare as
    // equal.
    ASSERT_EQ(first.size(), info.frames);
    ASSERT_EQ(pw_reader_rewind(reader.get()), PW_OK) << pw_reader_error(reader.get());
    expectSameFrames(decodeAll(reader.get()), first, "after the whole file");
    // Halfway: the canvas and palette start again from nothing.
    ASSERT_EQ(pw_reader_rewind(reader.get()), PW_OK);
    // Rounded up, so that a file of one frame still has that frame read before the rewind: 384
    // frames give 192, 27 give 14 and 1 gives 1.
    for (uint32_t k = 0; k < (info.frames + 1) / 2; ++k) {
        // A null image asks the reader for a new one each time, which the caller then has to free.
        pw_image* image = nullptr;
        ASSERT_EQ(pw_reader_next(reader.get(), &image, nullptr), PW_OK);
        pw_image_free(image);
    }
    ASSERT_EQ(pw_reader_rewind(reader.get()), PW_OK);
    expectSameFrames(decodeAll(reader.get()), first, "after half the file");
}

// One image handed back frame after frame gets only the rows a frame changed, which is
// right only while it still holds the last frame: whatever else wrote into it in between
// must make the next frame whole again.
TEST_P(CoreFlicCorpus, GivesWholeFramesIntoOneImageWhateverWroteIntoItBetween) {
    Reader fresh = readerOverMemory(bytes);
    // decodeAll hands in a null image for every frame, so these pictures are each made whole and
    // serve as the measure for the reused image.
    const std::vector<Frame> want = decodeAll(fresh.get());
    ASSERT_FALSE(want.empty());
    // The lambdas below capture nothing, which is what lets them convert to a plain function
    // pointer.
    struct Between {
        const char* what;
        void (*write)(pw_image* image, pw_reader* other);
    };
    const Between cases[] = {
        {"nothing", [](pw_image*, pw_reader*) {}},
        {"the caller, through its pixels",
         [](pw_image* image, pw_reader*) {
             std::memset(pw_image_pixels(image), 0xA5, pw_image_stride(image) * pw_image_height(image));
         }},
        {"another reader of the same file, a frame ahead",
         [](pw_image* image, pw_reader* other) { pw_reader_next(other, &image, nullptr); }},
    };
    for (const Between& c : cases) {
        Reader reader = readerOverMemory(bytes);
        Reader other = readerOverMemory(bytes);
        pw_image* other0 = nullptr;
        // The other reader gives up its first frame here. From then on, after the tested reader's
        // frame k it writes frame k + 1 into the shared image.
        ASSERT_EQ(pw_reader_next(other.get(), &other0, nullptr), PW_OK);
        pw_image_free(other0);
        // Null only for the first call, which makes the image; every later call gets the same one
        // back. That is why it stands outside the loop and is freed once after it.
        pw_image* image = nullptr;
        std::vector<Frame> got;
        uint32_t delay = 0;
        while (pw_reader_next(reader.get(), &image, &delay) == PW_OK) {
            // The frame is copied before the image is written over; the other way round, got would
            // hold the scribble and not what the reader gave.
            got.push_back(frameOf(image, delay));
            c.write(image, other.get());
        }
        pw_image_free(image);
        // The loop above ends on a failure just as it does on PW_END; a reader that stopped early
        // shows here as a differing number of frames.
        expectSameFrames(got, want, std::string(GetParam().name) + ", written between by " + c.what);
    }
}

// The callbacks read in odd pieces, so that chunks straddle the source's refills.
struct Pieces {
    const std::vector<uint8_t>* bytes;
    // The next byte to give. It never passes the end of bytes: read adds no more than what is left
    // and seek refuses a larger offset.
    size_t at = 0;
    static int64_t read(void* user, void* buffer, size_t size) {
        auto* p = static_cast<Pieces*>(user);
        // The least of what was asked, what is left and 4093. When large pieces are asked for, a
        // file of 10000 bytes comes as 4093, 4093 and 1814, and then 0, which tells the reader
        // that the input has ended.
        const size_t n = std::min({size, p->bytes->size() - p->at, size_t{4093}});
        std::memcpy(buffer, p->bytes->data() + p->at, n);
        p->at += n;
        return static_cast<int64_t>(n);
    }
    static int seek(void* user, uint64_t offset) {
        auto* p = static_cast<Pieces*>(user);
        // An offset equal to the size is allowed and makes the next read return 0. Anything beyond
        // is refused, since the subtraction in read would otherwise wrap round.
        if (offset > p->bytes->size()) return -1;
        p->at = static_cast<size_t>(offset);
        return 0;
    }
};

TEST_P(CoreFlicCorpus, GivesTheSameFramesFromMemoryAPathAndCallbacks) {
    Reader fromMemory = readerOverMemory(bytes);
    const std::vector<Frame> want = decodeAll(fromMemory.get());
    ASSERT_FALSE(want.empty());
    Reader fromPath = readerOverPath(path);
    expectSameFrames(decodeAll(fromPath.get()), want, "path");
    for (bool seekable : {true, false}) {
        // Made anew for each round, because the round before has read its source to the end.
        Pieces pieces{&bytes};
        // A null seek is allowed and marks the source as forward only. The frames must still all
        // come out, and only the rewind below is refused.
        const pw_read_callbacks callbacks{Pieces::read, seekable ? Pieces::seek : nullptr};
        Reader reader = newReader();
        ASSERT_EQ(pw_reader_set_callbacks(reader.get(), &callbacks, &pieces), PW_OK);
        expectSameFrames(decodeAll(reader.get()), want, seekable ? "callbacks with seek" : "callbacks without seek");
        EXPECT_EQ(pw_reader_rewind(reader.get()), seekable ? PW_OK : PW_ERROR_STATE);
        if (seekable) expectSameFrames(decodeAll(reader.get()), want, "callbacks after a rewind");
    }
}

// GoogleTest takes only letters, digits and underscores in a parameter's name, so a.fli becomes
// a_fli. The cast is needed because isalnum is undefined for a negative char. Two files whose
// names differ only in punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Corpus, CoreFlicCorpus, ::testing::ValuesIn(kRealFlics), [](const auto& p) {
    std::string name = p.param.name;
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
});

// Refused at the header, or frames and then an end or a failure with its reason: never
// more frames than the header counts, and every call returns.
TEST(CoreFlicMalformed, EveryFileEndsCleanly) {
    NEED_FLIC_CORPUS();
    int files = 0;
    for (const fs::path& path : corpusFiles()) {
        // Only files directly inside a folder named malformed within one named flic are taken; the
        // corpus walk also returns the files of the other formats.
        if (path.parent_path().filename() != "malformed" || path.parent_path().parent_path().filename() != "flic")
            continue;
        SCOPED_TRACE(path.filename().string());
        ++files;
        const std::vector<uint8_t> bytes = readBytes(path);
        Reader reader = readerOverMemory(bytes);
        pw_info info{};
        const pw_result header = pw_reader_info(reader.get(), &info);
        if (header != PW_OK) {
            // Errors are negative, so this also rules out PW_END as an answer to a header that
            // could not be read.
            EXPECT_LT(header, 0);
            EXPECT_STRNE(pw_reader_error(reader.get()), "");
            continue;
        }
        pw_result last = PW_OK;
        const std::vector<Frame> frames = decodeAll(reader.get(), &last);
        EXPECT_LE(frames.size(), info.frames);
        if (last != PW_END) {
            const std::string why = pw_reader_error(reader.get());
            // rfind with position 0 can match only at the very start, so this asks whether the
            // reason begins with the format's name.
            EXPECT_TRUE(why.rfind("FLI: ", 0) == 0 || why.rfind("FLC: ", 0) == 0) << why;
        }
        // Going on after a failure ends too: never more frames than the header counts, and
        // then no frame but an end or a failure, call after call.
        size_t given = frames.size();
        pw_result r = last;
        // One call more than the header counts, so that even a reader giving a frame each time
        // must have come to its end. With a count of 3 and one frame given before the failure,
        // four calls follow: at most two may give a frame, and the last may not.
        for (uint32_t calls = 0; calls <= info.frames; ++calls) {
            pw_image* image = nullptr;
            r = pw_reader_next(reader.get(), &image, nullptr);
            // Freed whatever the result, since a failed call can also leave a picture behind, such
            // as a frame cut short.
            pw_image_free(image);
            given += r == PW_OK;
        }
        EXPECT_LE(given, info.frames);
        EXPECT_NE(r, PW_OK);
        ASSERT_EQ(pw_reader_rewind(reader.get()), PW_OK);
        // The rewound reader stops at its first failure as the first pass did, so the lists match
        // even for a file that never reaches PW_END.
        EXPECT_EQ(decodeAll(reader.get()), frames) << "after a rewind";
    }
    // Guards the filter above: if the folder moved or was renamed, the loop would match nothing
    // and the test would pass without having looked at a file.
    EXPECT_GT(files, 30);
}

// --- made files ----------------------------------------------------------------------

constexpr uint16_t kW = 6, kH = 4;

// Flic fields are stored low byte first: 0x8000 | 77 is 0x804D and becomes 4D 80.
made::Bytes le16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }

// Lets a chunk's body be written as a sum of its fields. The left side is taken by value, so it
// can be extended without changing the caller's bytes.
made::Bytes operator+(made::Bytes a, const made::Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A first frame that sets a palette of grey levels and draws the picture 10 + x + 10 y.
made::Bytes firstFrame(bool sixBit) {
    made::Bytes rgb;
    // Each level goes in three times, as red, green and blue. With 6-bit parts the levels run from
    // 0 to 63 and start over, so the 256 entries hold the same ramp four times.
    for (int i = 0; i < 256; ++i) rgb.insert(rgb.end(), 3, static_cast<uint8_t>(sixBit ? i & 63 : i));
    made::Bytes literal;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) literal.push_back(static_cast<uint8_t>(10 + x + 10 * y));
    // Palette and picture are both complete, so what the later frames leave alone has a known
    // value: pixel (0, 1) is 20 and pixel (5, 3) is 45. The frame takes 16 + (6 + 772) + (6 + 24)
    // = 824 bytes, which the byte offsets expected further down rest on.
    return made::frame({made::chunk(sixBit ? 11 : 4, made::colors({{0, rgb}})), made::chunk(16, literal)});
}

// The test puts firstFrame before these frames, so each case lists only what is drawn over a known
// picture. fli chooses the header's type, the width of the palette's parts and the unit of the
// speed.
struct MadeCase {
    const char* name;
    bool fli;
    std::vector<made::Bytes> frames;  // after the first
};

void PrintTo(const MadeCase& c, std::ostream* os) { *os << c.name; }

// In the word delta 0xFFFF is -1 and skips a row, so its two lines fall on rows 1 and 3. On row 1
// the pair 5, 6 goes to columns 1 and 2; the next packet skips to column 5, where 0xFE (-2)
// repeats the pair 8, 9 twice and only one pixel fits. In the palette case the first packet sets
// entry 3 and stops at 4; skipping 251 reaches 255, and the second colour there is the one that
// wraps.
std::vector<MadeCase> madeCases() {
    const made::Bytes byteRun = made::solidByteRun(kW, kH, 7);
    return {
        {"a byte delta clipped at the right and bottom", true,
         // Lines from row 2, four of them: rows 4 and 5 lie below the picture. A copy of 5
         // from column 3 and a run of 4 from column 4 reach past the width.
         {made::frame({made::chunk(12, le16(2) + le16(4) + made::Bytes{2, 3, 5, 1, 2, 3, 4, 5, 0, 0xFC, 9, 1, 4, 0xFC, 8,
                                                                     1, 0, 3, 1, 2, 3, 1, 1, 0xFE, 8})})}},
        {"a word delta with line skips, last-column pixels and clipped pairs", false,
         {made::frame({made::chunk(
             7, le16(2) + le16(0xFFFF) + le16(0x8000 | 77) + le16(2) + made::Bytes{1, 1, 5, 6, 2, 0xFE, 8, 9} +
                    le16(0xFFFF) + le16(1) + made::Bytes{4, 0xFD, 3, 4})})}},
        {"a byte run, a black frame and a palette of 6-bit parts with their top bits set", true,
         {made::frame({made::chunk(15, byteRun)}), made::frame({made::chunk(13, {})}),
          made::frame({made::chunk(11, made::colors({{250, {0xFF, 0x60, 0x20, 63, 1, 2}}}))})}},
        {"palette packets that skip, wrap past entry 255 and count 256 as 0", false,
         {made::frame({made::chunk(4, made::colors({{3, {1, 2, 3}}, {251, {4, 5, 6, 7, 8, 9}}}))}),
          made::frame({made::chunk(4, made::colors({{0, made::Bytes(768, 200)}}))})}},
        {"unknown, stamp and empty sub-chunks and chunks of other types between frames", false,
         {made::frame({made::chunk(18, made::Bytes(40, 3)), made::chunk(99, {1, 2, 3}), made::chunk(15, byteRun)}),
          made::prefix(made::Bytes(10, 0)), made::frame({made::chunk(16, made::Bytes(kW * kH, 5))}, 0x1234),
          made::frame(std::vector<made::Bytes>{})}},
    };
}

class CoreFlicMade : public ::testing::TestWithParam<MadeCase> {};

TEST_P(CoreFlicMade, DecodesAsTheKitsPlayerDoes) {
    const MadeCase& c = GetParam();
    std::vector<made::Bytes> frames{firstFrame(c.fli)};
    frames.insert(frames.end(), c.frames.begin(), c.frames.end());
    uint16_t counted = 0;
    // Bytes 4 and 5 hold the chunk's type, low byte first, so this counts only chunks of type
    // 0xF1FA. The last case has five chunks, but the header must count 3: the prefix and the
    // 0x1234 chunk are no frames.
    for (const made::Bytes& f : frames) counted += f[4] == 0xFA && f[5] == 0xF1;
    // The speed of 7 is 7/70 s in an FLI and 7 ms in an FLC, which is where the 100 and the 7 in
    // the comparison below come from.
    const made::Bytes bytes = made::file(made::header(c.fli ? made::kFli : made::kFlc, counted, kW, kH, 7), frames);
    Reader reader = readerOverMemory(bytes);
    pw_result last = PW_OK;
    const std::vector<Frame> got = decodeAll(reader.get(), &last);
    EXPECT_EQ(last, PW_END) << pw_reader_error(reader.get());
    made::Bytes kitBytes = bytes;
    // The kit takes a chunk of any other type for a frame: it gets only the frames.
    for (size_t at = 128; at + 6 <= kitBytes.size();) {
        // The chunk's size with its own header included, low byte first. After an erase the
        // position stays, because the next chunk has slid into that place; only a kept frame moves
        // it on.
        const uint32_t size = kitBytes[at] | kitBytes[at + 1] << 8 | kitBytes[at + 2] << 16 | kitBytes[at + 3] << 24;
        if (kitBytes[at + 4] != 0xFA || kitBytes[at + 5] != 0xF1)
            kitBytes.erase(kitBytes.begin() + static_cast<long>(at), kitBytes.begin() + static_cast<long>(at + size));
        else
            at += size;
    }
    expectSameFrames(got, kitFrames(kitBytes, kW, kH, counted, c.fli ? 100 : 7), c.name);
}

// The case names are sentences with spaces and commas, so they go through the same replacement as
// the corpus file names and must still differ afterwards.
INSTANTIATE_TEST_SUITE_P(Chunks, CoreFlicMade, ::testing::ValuesIn(madeCases()), [](const auto& p) {
    std::string name = p.param.name;
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
});


// The made files of the cases below: the first frame, then these chunks.
made::Bytes madeFile(uint16_t counted, const std::vector<made::Bytes>& after, bool fli = true) {
    // counted goes into the header as it is and need not match the frames that follow; the tests
    // below use that to make files that end early or count nothing.
    std::vector<made::Bytes> chunks{firstFrame(fli)};
    chunks.insert(chunks.end(), after.begin(), after.end());
    return made::file(made::header(fli ? made::kFli : made::kFlc, counted, kW, kH, 7), chunks);
}

// A file that ends before the frames its header counts: the frames it holds, then the
// count in words; what a frame cut short drew stays in its picture.
TEST(CoreFlicReader, AFileCutShortGivesTheFramesItHoldsThenSaysHowManyItHeld) {
    const made::Bytes second = made::frame({made::chunk(15, made::solidByteRun(kW, kH, 7))});
    // The header counts 3, but only the first frame and this one follow, so the file ends exactly
    // where a third would begin.
    const made::Bytes whole = madeFile(3, {second});
    // Cut inside the second frame's byte run, after its first row of 3 bytes.
    made::Bytes inside = whole;
    // What is kept of the second frame is its 16-byte header, the sub-chunk's 6, the first row's 3
    // and one byte of the next row: 26 of its 34 bytes.
    inside.resize(whole.size() - second.size() + 16 + 6 + 3 + 1);
    const struct {
        const char* name;
        made::Bytes bytes;
        size_t frames;  // given with PW_OK
        const char* why;
    } cases[] = {
        {"between frames", whole, 2, "FLI: the file ends after 2 of its 3 frames"},
        {"inside a frame", inside, 1, "FLI: the file ends inside frame 2: it holds 1 of its 3 frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reader reader = readerOverMemory(c.bytes);
        pw_result last = PW_OK;
        // Only frames given with PW_OK are in the list. The cut frame is left out here, although
        // its partial picture can be had from the failing call, as shown below.
        EXPECT_EQ(decodeAll(reader.get(), &last).size(), c.frames);
        EXPECT_EQ(last, PW_ERROR_TRUNCATED);
        EXPECT_STREQ(pw_reader_error(reader.get()), c.why);
    }
    Reader reader = readerOverMemory(inside);
    pw_image* image = nullptr;
    ASSERT_EQ(pw_reader_next(reader.get(), &image, nullptr), PW_OK);
    // The image of the first frame is handed back in, so the cut frame is drawn over it and the
    // failing call still leaves the result in the image.
    ASSERT_EQ(pw_reader_next(reader.get(), &image, nullptr), PW_ERROR_TRUNCATED);
    // Ownership is taken only after both calls, because each is given the address of the pointer
    // and the owner has to hold its final value.
    Image owner(image);
    const Frame cut = frameOf(image, 0);
    EXPECT_EQ(std::vector<uint8_t>(cut.pixels.begin(), cut.pixels.begin() + kW), std::vector<uint8_t>(kW, 7))
        << "the row that was there";
    // The first pixel of row 1: 10 + x + 10 y with x = 0 and y = 1.
    EXPECT_EQ(cut.pixels[kW], 20) << "the first frame's pixel where the cut row did not reach";
}

// A sub-chunk whose data claims more than its size holds is corrupt, but the chunks are
// found by their sizes: the palette after it is still read, and the next frame is drawn.
TEST(CoreFlicReader, ASubChunkThatRunsOverItsSizeSpoilsOnlyItsFrame) {
    // In a byte run the signs are the reverse of the byte delta's: 0xFA is -6 and means six pixels
    // to copy. That fills row 0, and the sub-chunk ends with three rows still to come.
    made::Bytes shortRun = made::chunk(15, {0, 0xFA, 1, 2, 3, 4, 5, 6});  // a copy of 6, then rows missing
    const made::Bytes palette = made::chunk(11, made::colors({{9, {63, 0, 0}}}));
    const made::Bytes bytes =
        madeFile(3, {made::frame({shortRun, palette}), made::frame({made::chunk(15, made::solidByteRun(kW, kH, 4))})});
    Reader reader = readerOverMemory(bytes);
    pw_result last = PW_OK;
    // decodeAll stops at the first failure, so it sees only the first frame. The calls after the
    // rewind are made by hand in order to go on past the failure.
    EXPECT_EQ(decodeAll(reader.get(), &last).size(), 1u);
    EXPECT_EQ(last, PW_ERROR_CORRUPT);
    EXPECT_STREQ(pw_reader_error(reader.get()), "FLI: frame 2: the byte-run chunk (sub-chunk 1) ends before its data");
    pw_image* image = nullptr;
    Image spoiled;
    ASSERT_EQ(pw_reader_rewind(reader.get()), PW_OK);
    ASSERT_EQ(pw_reader_next(reader.get(), &image, nullptr), PW_OK);
    // The owner takes the image made by the first call. The later calls are given the same image
    // to fill, so the raw pointer and the owner go on naming one picture.
    spoiled.reset(image);
    ASSERT_EQ(pw_reader_next(reader.get(), &image, nullptr), PW_ERROR_CORRUPT);
    const Frame second = frameOf(image, 0);
    EXPECT_EQ(std::vector<uint8_t>(second.pixels.begin(), second.pixels.begin() + kW), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    // Entry 9 was set from the 6-bit part 63, which widens to 255.
    EXPECT_EQ(second.palette[9], (pw_color{255, 0, 0})) << "the palette chunk after it";
    EXPECT_EQ(pw_reader_next(reader.get(), &image, nullptr), PW_OK) << pw_reader_error(reader.get());
    // This frame's byte run covers all four rows, so nothing of the spoiled picture can show
    // through.
    EXPECT_EQ(frameOf(image, 0).pixels, std::vector<uint8_t>(kW * kH, 4));
    // The spoiled frame used up one of the three the header counts, so the reader is at its end
    // and does not look for another.
    EXPECT_EQ(pw_reader_next(reader.get(), &image, nullptr), PW_END);
}

// Framing that cannot be followed is refused with its reason: a chunk smaller than its own
// header or a frame smaller than a frame's header end the reader; a sub-chunk past its
// frame's end spoils that frame, and the next frame chunk is found by the frame's size.
TEST(CoreFlicReader, FramingThatCannotBeFollowedIsRefusedWithItsReason) {
    // An empty frame is only its 16-byte header, so its size fits in the lowest byte and changing
    // byte 0 is enough. 4 is less than the 6 bytes every chunk starts with.
    made::Bytes tinyChunk = made::frame(std::vector<made::Bytes>{});
    tinyChunk[0] = 4;
    // 12 is enough for a chunk's header but not for the 16 bytes of a frame's, so this is refused
    // one step later and with other words.
    made::Bytes tinyFrame = made::frame(std::vector<made::Bytes>{});
    tinyFrame[0] = 12;
    // Byte 16 is the first after the frame's header and so the low byte of the sub-chunk's size.
    // Its true size is 6, which is also all that the frame has left.
    made::Bytes overlong = made::frame({made::chunk(13, {})});
    overlong[16] = 200;
    const struct {
        const char* name;
        made::Bytes frame;
        const char* why;
        pw_result after;  // what the next call gives
    } cases[] = {
        {"a chunk of 4 bytes", tinyChunk, "FLI: the chunk at byte 952 claims 4 bytes", PW_ERROR_CORRUPT},
        {"a frame of 12 bytes", tinyFrame, "FLI: frame 2 claims 12 bytes, less than its header", PW_ERROR_CORRUPT},
        {"a sub-chunk past its frame", overlong,
         "FLI: frame 2: sub-chunk 1 (type 13) claims 200 bytes, where 6 are left", PW_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The doubtful frame starts at byte 952, after the 128-byte header and the 824 bytes of
        // the first frame. The sound frame behind it is the one the next call can reach only if
        // the reader still knows where it begins.
        const made::Bytes bytes = madeFile(3, {c.frame, made::frame(std::vector<made::Bytes>{})});
        Reader reader = readerOverMemory(bytes);
        pw_result last = PW_OK;
        EXPECT_EQ(decodeAll(reader.get(), &last).size(), 1u);
        EXPECT_EQ(last, PW_ERROR_CORRUPT);
        EXPECT_STREQ(pw_reader_error(reader.get()), c.why);
        pw_image* image = nullptr;
        // After framing that cannot be followed the failure is lasting and the next call repeats
        // it; after the overlong sub-chunk the next call gives the third frame.
        EXPECT_EQ(pw_reader_next(reader.get(), &image, nullptr), c.after);
        pw_image_free(image);
    }
}

TEST(CoreFlicReader, RefusesHeadersItCannotUseBeforeAnyPixel) {
    made::Bytes noFrames = madeFile(0, {});
    // 4000 x 10 is 40000 pixels. The memory case expects three times that, 120000 bytes, in its
    // words, against a limit of 100000.
    made::Bytes wide = made::file(made::header(made::kFlc, 1, 4000, 10), {made::frame(std::vector<made::Bytes>{})});
    made::Bytes cut = madeFile(1, {});
    cut.resize(100);
    // The limits are given by position: the first is the width, the fourth the number of frames
    // and the fifth the bytes. A 0 is no limit of zero, or the first two cases would be refused
    // for their size.
    const struct {
        const char* name;
        made::Bytes bytes;
        pw_limits limits;
        pw_result result;
        const char* why;
    } cases[] = {
        {"no frames", noFrames, {}, PW_ERROR_CORRUPT, "FLI: the header counts no frames"},
        {"a short header", cut, {}, PW_ERROR_TRUNCATED, "FLI: the header ends after 100 of its 128 bytes"},
        {"wider than the limit", wide, {1000, 0, 0, 0, 0}, PW_ERROR_LIMIT, "FLC: 4000 x 10 pixels is over the limit"},
        {"more frames than the limit", madeFile(3, {}), {0, 0, 0, 2, 0}, PW_ERROR_LIMIT, "FLI: 3 frames is over the limit"},
        {"more memory than the limit", wide, {0, 0, 0, 0, 100000}, PW_ERROR_LIMIT, "FLC: 120000 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reader reader = readerOverMemory(c.bytes);
        // Before the header is asked for, since the reader takes no limits after that.
        ASSERT_EQ(pw_reader_set_limits(reader.get(), &c.limits), PW_OK);
        pw_info info{};
        EXPECT_EQ(pw_reader_info(reader.get(), &info), c.result);
        // Only the start of the reason is compared, so the table can leave out the tail of the
        // longer messages.
        EXPECT_EQ(std::string(pw_reader_error(reader.get())).rfind(c.why, 0), 0u) << pw_reader_error(reader.get());
    }
}

// FLI counts seventieths of a second, FLC milliseconds; every frame has the header's speed.
TEST(CoreFlicReader, GivesTheHeadersSpeedInMillisecondsForEveryFrame) {
    // 65535 is the largest speed that fits in 16 bits: 65535000 / 70 = 936214.3, given as 936214.
    // The 100000 for FLC does not fit in 16 bits, so it shows that the wider field is read whole.
    // A speed of 0 stays 0.
    const struct {
        uint16_t type;
        uint32_t speed, ms;
    } cases[] = {{made::kFli, 5, 71}, {made::kFli, 7, 100}, {made::kFli, 0, 0}, {made::kFli, 65535, 936214},
                 {made::kFlc, 40, 40}, {made::kFlc, 100000, 100000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        const made::Bytes bytes =
            made::file(made::header(c.type, 2, kW, kH, c.speed), {firstFrame(c.type == made::kFli), made::frame(std::vector<made::Bytes>{})});
        Reader reader = readerOverMemory(bytes);
        EXPECT_EQ(infoOf(reader.get()).delay_ms, c.ms);
        for (const Frame& f : decodeAll(reader.get())) EXPECT_EQ(f.delayMs, c.ms);
    }
}

// --- the writer ----------------------------------------------------------------------

std::vector<uint8_t> writtenBytes(pw_writer* writer) {
    const void* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(pw_writer_memory(writer, &data, &size), PW_OK);
    const auto* p = static_cast<const uint8_t*>(data);
    // A copy, because the memory belongs to the writer and the callers free theirs soon after.
    return std::vector<uint8_t>(p, p + size);
}

// The core's file of these frames, or nothing when a call fails.
std::vector<uint8_t> coreWrite(const std::vector<kitflic::Frame>& frames, uint32_t width, uint32_t height, bool flc,
                               bool round, uint32_t delayMs) {
    pw_writer* w = nullptr;
    EXPECT_EQ(pw_writer_create(&w, flc ? PW_FORMAT_FLC : PW_FORMAT_FLI), PW_OK);
    Writer writer(w);
    pw_write_options options{};
    options.round_colors = round;
    // The options are set before the first frame is added; whether a colour is refused or rounded
    // is decided as each frame comes in.
    EXPECT_EQ(pw_writer_set_options(w, &options), PW_OK);
    EXPECT_EQ(pw_writer_set_memory(w), PW_OK);
    for (const kitflic::Frame& f : frames) {
        // A stride wider than the row, so that rows are taken as rows.
        std::vector<uint8_t> memory(static_cast<size_t>(height) * (width + 3), 0xEE);
        // Each row is copied to its place in the wider memory, and the three bytes after it stay
        // 0xEE. If the writer ran on from one row into the next, those bytes would turn up in the
        // file.
        for (uint32_t y = 0; y < height; ++y)
            std::copy_n(f.pixels.begin() + y * width, width, memory.begin() + y * (width + 3));
        pw_image* image = nullptr;
        EXPECT_EQ(pw_image_wrap(&image, PW_PIXELS_INDEXED, width, height, memory.data(), width + 3), PW_OK);
        Image owner(image);
        std::vector<pw_color> colors;
        for (size_t i = 0; i + 2 < f.rgb.size(); i += 3) colors.push_back({f.rgb[i], f.rgb[i + 1], f.rgb[i + 2]});
        EXPECT_EQ(pw_image_set_palette(image, colors.data(), static_cast<uint32_t>(colors.size())), PW_OK);
        // The wrapped memory and its image last for one round of the loop only, so the writer has
        // to take what it needs during this call. A refusal is told to the caller as an empty
        // file.
        if (pw_writer_add(w, image, delayMs) != PW_OK) return {};
    }
    if (pw_writer_finish(w) != PW_OK) return {};
    return writtenBytes(w);
}

// Gives only values that a 6-bit level widens to, with the remainder dropped: level 32 gives 129
// and level 33 gives 133. An FLI can hold these exactly, so frames made from them need no
// rounding.
uint8_t sixBitPart(std::mt19937& rng) { return static_cast<uint8_t>((rng() % 64) * 255 / 63); }

// Frames of a seeded generator: each repeats the one before, turns black, changes a few
// pixels, a few colours (some palettes shorter than 256), or redraws a band.
std::vector<kitflic::Frame> randomFrames(uint32_t seed, int width, int height, bool sixBit, int count) {
    // The standard fixes this generator's sequence, and the numbers are cut down with % and not
    // with a distribution, whose results may differ between libraries. A seed therefore names the
    // same frames everywhere.
    std::mt19937 rng(seed);
    std::vector<kitflic::Frame> frames;
    // One frame is carried through the loop and changed a little each time, so consecutive frames
    // are mostly alike, which is what delta chunks are for.
    kitflic::Frame f{std::vector<uint8_t>(static_cast<size_t>(width * height)), {}};
    for (int i = 0; i < 768; ++i) f.rgb.push_back(sixBit ? sixBitPart(rng) : static_cast<uint8_t>(rng()));
    for (uint8_t& p : f.pixels) p = static_cast<uint8_t>(rng() % 5);
    for (int k = 0; k < count; ++k) {
        // The first frame takes the default branch by way of 5. After that a band is redrawn for
        // two of the six values, and each other change has one.
        switch (k ? rng() % 6 : 5) {
        case 0: break;
        case 1: std::fill(f.pixels.begin(), f.pixels.end(), 0); break;
        case 2:
            for (int n = 0; n < 3; ++n) f.pixels[rng() % f.pixels.size()] ^= 0x55;
            break;
        case 3:
            // The palette becomes 1 to 256 colours long. Growing it again fills the new entries
            // with zeros, which is black.
            f.rgb.resize(3 * (1 + rng() % 256));
            for (int n = 0; n < 4; ++n) f.rgb[rng() % f.rgb.size()] = sixBit ? sixBitPart(rng) : static_cast<uint8_t>(rng());
            break;
        default: {
            const size_t from = (rng() % static_cast<unsigned>(height)) * static_cast<size_t>(width);
            const uint8_t value = static_cast<uint8_t>(rng());
            // The band is two rows from the start of a random row, or one when that row is the
            // last. Half its pixels on average share one value, so runs and loose pixels are
            // mixed.
            for (size_t p = from; p < std::min(f.pixels.size(), from + static_cast<size_t>(width) * 2); ++p)
                f.pixels[p] = rng() % 2 ? value : static_cast<uint8_t>(rng());
        }
        }
        frames.push_back(f);
    }
    return frames;
}

struct WriterShape {
    const char* name;
    int width, height;
    bool flc;
};

void PrintTo(const WriterShape& s, std::ostream* os) { *os << s.name; }

// The odd widths leave a last column that belongs to no pair, 700 is wider than a count or skip of
// one byte can span, and a width of 1 has no pair at all.
const WriterShape kWriterShapes[] = {
    {"flc_64_x_40", 64, 40, true}, {"fli_64_x_40", 64, 40, false}, {"flc_odd_37_x_9", 37, 9, true},
    {"fli_odd_37_x_9", 37, 9, false}, {"flc_wide_700_x_5", 700, 5, true}, {"flc_1_x_6", 1, 6, true},
};

class CoreFlicWriter : public ::testing::TestWithParam<WriterShape> {};

TEST_P(CoreFlicWriter, WritesTheKitWritersBytesAndReadsThemBackExactly) {
    const WriterShape& s = GetParam();
    for (uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        // The parts are 6-bit ones for FLI, because the writer is not allowed to round here and
        // would refuse the others.
        const std::vector<kitflic::Frame> frames = randomFrames(seed, s.width, s.height, !s.flc, 30);
        const auto w = static_cast<uint16_t>(s.width), h = static_cast<uint16_t>(s.height);
        const std::vector<uint8_t> core = coreWrite(frames, w, h, s.flc, false, 60);
        ASSERT_FALSE(core.empty());
        // The bytes are compared before anything is decoded, so a difference in the choice of
        // chunks fails even where both files would show the same pictures.
        ASSERT_EQ(core, kitflic::write(frames, w, h, s.flc, false, 60));
        Reader reader = readerOverMemory(core);
        const pw_info info = infoOf(reader.get());
        EXPECT_EQ(info.frames, frames.size());
        pw_result last = PW_OK;
        const std::vector<Frame> got = decodeAll(reader.get(), &last);
        EXPECT_EQ(last, PW_END);
        ASSERT_EQ(got.size(), frames.size());
        // Kept across the frames on purpose: a frame with a palette shorter than 256 changes only
        // its first entries, and the rest keep the colours of the frames before it, or black if
        // none has set them.
        std::vector<pw_color> palette(256, pw_color{0, 0, 0});
        for (size_t k = 0; k < frames.size(); ++k) {
            for (size_t i = 0; i < frames[k].rgb.size() / 3; ++i)
                palette[i] = {frames[k].rgb[3 * i], frames[k].rgb[3 * i + 1], frames[k].rgb[3 * i + 2]};
            ASSERT_EQ(got[k].pixels, frames[k].pixels) << "frame " << k + 1;
            ASSERT_EQ(got[k].palette, palette) << "frame " << k + 1;
            // In an FLI 60 ms is 4.2 seventieths, stored as 4, and 4000 / 70 = 57.1 comes back as
            // 57.
            ASSERT_EQ(got[k].delayMs, s.flc ? 60u : 57u) << "frame " << k + 1 << ": 4 seventieths for FLI";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CoreFlicWriter, ::testing::ValuesIn(kWriterShapes),
                         [](const auto& p) { return std::string(p.param.name); });

// 130 lies between 129 and 133, the widened 6-bit levels 32 and 33.
TEST(CoreFlicWriterColors, AnFliColourSixBitsCannotHoldIsRefusedUnlessRounded) {
    std::vector<kitflic::Frame> frames = randomFrames(5, 8, 4, true, 3);
    // Byte 6 is the red part of colour 2, since each colour takes three. This needs a palette of
    // at least three colours in the second frame, so look at that again if the seed changes.
    frames[1].rgb[6] = 130;
    EXPECT_TRUE(coreWrite(frames, 8, 4, false, false, 40).empty());
    const std::vector<uint8_t> rounded = coreWrite(frames, 8, 4, false, true, 40);
    ASSERT_FALSE(rounded.empty());
    EXPECT_EQ(rounded, kitflic::write(frames, 8, 4, false, true, 40));
    Reader reader = readerOverMemory(rounded);
    const std::vector<Frame> got = decodeAll(reader.get());
    ASSERT_EQ(got.size(), 3u);
    // 130 is one away from 129 and three away from 133, so it goes to the lower level.
    EXPECT_EQ(got[1].palette[2].red, 129);
    EXPECT_EQ(coreWrite(frames, 8, 4, true, false, 40).empty(), false) << "FLC holds 8 bits";
}

TEST(CoreFlicWriterRefusals, RefuseFramesTheFileCannotHoldWithTheirReason) {
    // One pointer serves for all the images; each is given to its owner before the next create
    // writes over it.
    pw_image* p = nullptr;
    ASSERT_EQ(pw_image_create(&p, PW_PIXELS_INDEXED, 8, 4), PW_OK);
    Image frame(p);
    pw_color grey[2] = {{0, 0, 0}, {255, 255, 255}};
    ASSERT_EQ(pw_image_set_palette(p, grey, 2), PW_OK);
    ASSERT_EQ(pw_image_create(&p, PW_PIXELS_INDEXED, 8, 5), PW_OK);
    Image taller(p);
    ASSERT_EQ(pw_image_create(&p, PW_PIXELS_RGB, 8, 4), PW_OK);
    Image rgb(p);
    // 70000 does not fit in the 16 bits a flic header has for its width, although the image itself
    // can be made.
    ASSERT_EQ(pw_image_create(&p, PW_PIXELS_INDEXED, 70000, 1), PW_OK);
    Image tooWide(p);
    pw_color odd[1] = {{130, 0, 0}};
    ASSERT_EQ(pw_image_create(&p, PW_PIXELS_INDEXED, 8, 4), PW_OK);
    Image oddColor(p);
    ASSERT_EQ(pw_image_set_palette(p, odd, 1), PW_OK);
    // The pointers are borrowed from the owners above, which live until the end of the test.
    struct Add {
        const pw_image* image;
        uint32_t delay;
    };
    const struct {
        const char* name;
        pw_format format;
        std::vector<Add> adds;  // the last one fails
        pw_result result;
        const char* why;
    } cases[] = {
        {"a taller second frame", PW_FORMAT_FLC, {{frame.get(), 50}, {taller.get(), 50}}, PW_ERROR_SIZE,
         "FLC: frame 2 is 8 x 5, the first 8 x 4"},
        {"another delay", PW_FORMAT_FLI, {{frame.get(), 50}, {frame.get(), 60}}, PW_ERROR_ARGUMENT,
         "FLI: frame 2 is shown for 60 ms, the first for 50 ms; a flic has one speed"},
        {"an RGB frame", PW_FORMAT_FLC, {{rgb.get(), 50}}, PW_ERROR_COLORS, "FLC: frame 1 is true colour"},
        {"a frame too wide", PW_FORMAT_FLC, {{tooWide.get(), 50}}, PW_ERROR_SIZE, "FLC: 70000 x 1 pixels"},
        {"a colour of 8 bits", PW_FORMAT_FLI, {{frame.get(), 50}, {oddColor.get(), 50}}, PW_ERROR_COLORS,
         "FLI: colour 0 (130, 0, 0) of frame 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pw_writer* w = nullptr;
        ASSERT_EQ(pw_writer_create(&w, c.format), PW_OK);
        Writer writer(w);
        ASSERT_EQ(pw_writer_set_memory(w), PW_OK);
        // All but the last are added here and must succeed, so a refusal is known to come from the
        // last one. Writing k + 1 < size avoids taking 1 from an unsigned size.
        for (size_t k = 0; k + 1 < c.adds.size(); ++k) ASSERT_EQ(pw_writer_add(w, c.adds[k].image, c.adds[k].delay), PW_OK);
        EXPECT_EQ(pw_writer_add(w, c.adds.back().image, c.adds.back().delay), c.result);
        EXPECT_EQ(std::string(pw_writer_error(w)).rfind(c.why, 0), 0u) << pw_writer_error(w);
        // The failure is remembered: finish gives the same result as the add that was refused, not
        // a file of the frames taken before it.
        EXPECT_EQ(pw_writer_finish(w), c.result) << "a writer that failed writes nothing";
    }
    pw_writer* w = nullptr;
    ASSERT_EQ(pw_writer_create(&w, PW_FORMAT_FLC), PW_OK);
    Writer empty(w);
    ASSERT_EQ(pw_writer_set_memory(w), PW_OK);
    // With no frame added there is no size for the header, so finishing is a matter of order,
    // reported as PW_ERROR_STATE.
    EXPECT_EQ(pw_writer_finish(w), PW_ERROR_STATE);
    EXPECT_STREQ(pw_writer_error(w), "FLC: no frame was added");
}

// Told of each frame as it is written, and stopped when the callback asks.
TEST(CoreFlicWriterProgress, TellsOfEveryFrameAndStopsWhenAsked) {
    const std::vector<kitflic::Frame> frames = randomFrames(3, 16, 8, false, 5);
    // 0 never stops the writer, because the count of frames done begins at 1; 3 stops it in the
    // middle of the five.
    for (int stopAt : {0, 3}) {
        pw_writer* w = nullptr;
        ASSERT_EQ(pw_writer_create(&w, PW_FORMAT_FLC), PW_OK);
        Writer writer(w);
        ASSERT_EQ(pw_writer_set_memory(w), PW_OK);
        struct Told {
            std::vector<uint64_t> done;
            int stopAt;
        } told{{}, stopAt};
        ASSERT_EQ(pw_writer_set_progress(
                      w,
                      [](void* user, uint64_t done, uint64_t total) {
                          auto* t = static_cast<Told*>(user);
                          // Both numbers are packed into one for a short comparison: 305 is frame
                          // 3 of 5. This works while the total stays below 100.
                          t->done.push_back(done * 100 + total);
                          return static_cast<int>(done) == t->stopAt ? 1 : 0;
                      },
                      &told),
                  PW_OK);
        for (const kitflic::Frame& f : frames) {
            pw_image* image = nullptr;
            // Wrapping wants writable memory, so the const is cast away; the frame is only handed
            // on to be added and is not written to here.
            ASSERT_EQ(pw_image_wrap(&image, PW_PIXELS_INDEXED, 16, 8, const_cast<uint8_t*>(f.pixels.data()), 16), PW_OK);
            Image owner(image);
            // Every add succeeds, even in the round that is stopped: the callback is told a total
            // of 5 from its first call on, and that is known only once finish is called.
            ASSERT_EQ(pw_writer_add(w, image, 10), PW_OK);
        }
        if (stopAt == 0) {
            EXPECT_EQ(pw_writer_finish(w), PW_OK);
            EXPECT_EQ(told.done, (std::vector<uint64_t>{105, 205, 305, 405, 505}));
        } else {
            EXPECT_EQ(pw_writer_finish(w), PW_ERROR_CANCELLED);
            // The call that asked to stop is the last one made; frames 4 and 5 are not reported.
            EXPECT_EQ(told.done, (std::vector<uint64_t>{105, 205, 305}));
        }
    }
}

}  // namespace
