// SPDX-License-Identifier: MIT
// The core's PCX reader and writer through the C interface, held against the kit's own
// display and exact writer, and against Pillow: every kind of line, runs across line
// ends, the palette rules, refusals and partial pictures, the writer's bytes, round
// trips, and the same picture from every kind of input.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "core_helpers.h"
#include "pcx_kit_reference.h"
#include "support/pcx_reference.h"
#include "support/test_names.h"

using namespace coretest;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// 256 colours that differ from each other: entry i is (i, 255 - i, i * 7).
std::vector<pw_color> distinctColors() {
    std::vector<pw_color> colors;
    for (int i = 0; i < 256; ++i) colors.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
    return colors;
}

// A PCX file made byte by byte: the header's fields, the run-length data exactly as it
// goes in the file, and what comes after it.
struct PcxFixture {
    uint8_t version, encoding = 1, bitsPerPixel, planes;
    int16_t xMin, yMin, xMax, yMax;
    uint16_t bytesPerLine;
    pw_color colors[16];
    Bytes data, tail;

    // A width x height picture with its window at (x0, y0); bytesPerLine is the width's
    // bytes rounded up to an even number; header colour i is (16i, 255 - 16i, 5i).
    PcxFixture(int width, int height, int bits = 8, int planeCount = 1, int fileVersion = 5, int x0 = 0, int y0 = 0)
        : version(uint8_t(fileVersion)), bitsPerPixel(uint8_t(bits)), planes(uint8_t(planeCount)),
          xMin(int16_t(x0)), yMin(int16_t(y0)), xMax(int16_t(x0 + width - 1)), yMax(int16_t(y0 + height - 1)) {
        const int bytes = (width * bits + 7) / 8;
        bytesPerLine = uint16_t(bytes + bytes % 2);
        for (int i = 0; i < 16; ++i) colors[i] = {uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 5)};
    }
    // Each byte as a run of one, so that the data does not depend on any encoder.
    PcxFixture& lines(const Bytes& bytes) {
        for (uint8_t b : bytes) data.insert(data.end(), {0xC1, b});
        return *this;
    }
    PcxFixture& raw(std::initializer_list<int> bytes) {
        for (int b : bytes) data.push_back(uint8_t(b));
        return *this;
    }
    PcxFixture& paletteBlock(const std::vector<pw_color>& block, uint8_t marker = 12) {
        tail.push_back(marker);
        for (const pw_color& c : block) tail.insert(tail.end(), {c.red, c.green, c.blue});
        return *this;
    }
    Bytes bytes() const {
        Bytes out(128, 0);
        out[0] = 10;
        out[1] = version;
        out[2] = encoding;
        out[3] = bitsPerPixel;
        const auto put16 = [&out](size_t at, int value) {
            out[at] = uint8_t(value);
            out[at + 1] = uint8_t(value >> 8);
        };
        put16(4, xMin);
        put16(6, yMin);
        put16(8, xMax);
        put16(10, yMax);
        for (int i = 0; i < 16; ++i) {
            out[16 + 3 * i] = colors[i].red;
            out[17 + 3 * i] = colors[i].green;
            out[18 + 3 * i] = colors[i].blue;
        }
        out[65] = planes;
        put16(66, bytesPerLine);
        // Sized first, then filled: GCC 12 at -O3 warns falsely of an insert behind the
        // 128-byte header (-Warray-bounds).
        out.resize(128 + data.size() + tail.size());
        std::copy(data.begin(), data.end(), out.begin() + 128);
        std::copy(tail.begin(), tail.end(), out.begin() + 128 + static_cast<std::ptrdiff_t>(data.size()));
        return out;
    }
};

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A folder of its own for files that must be on disk, removed with what is in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string name = (fs::temp_directory_path() / "pw-core-pcx-XXXXXX").string();
        if (mkdtemp(name.data())) path_ = name;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// What the core makes of a file: the result of the header or of the picture, and the
// picture itself when there is one (a partial one too).
struct Decoded {
    pw_result result = PW_OK;
    std::string reason;
    pw_info info{};
    bool hasFrame = false;
    Frame frame;
};

Decoded decodeWith(Reader reader) {
    Decoded out;
    out.result = pw_reader_info(reader.get(), &out.info);
    if (out.result == PW_OK) {
        pw_image* image = nullptr;
        out.result = pw_reader_next(reader.get(), &image, nullptr);
        Image owner(image);
        if (image) {
            out.hasFrame = true;
            out.frame = frameOf(image, 0);
        }
    }
    out.reason = pw_reader_error(reader.get());
    return out;
}

Decoded decodeBytes(const Bytes& bytes) { return decodeWith(readerOverMemory(bytes)); }

bool operator==(const Decoded& a, const Decoded& b) {
    return a.result == b.result && a.reason == b.reason && a.hasFrame == b.hasFrame && a.frame == b.frame;
}

std::vector<pw_color> asColors(const std::vector<KitColor>& triples) {
    std::vector<pw_color> out;
    for (const KitColor& t : triples) out.push_back({t[0], t[1], t[2]});
    return out;
}

std::vector<fs::path> pcxCorpus() {
    std::vector<fs::path> files;
    for (const fs::path& file : corpusFiles())
        if (file.parent_path().filename() == "pcx") files.push_back(file);
    return files;
}

#define NEED_PCX_CORPUS(files)                                                                     \
    do {                                                                                           \
        if ((files).empty()) GTEST_SKIP() << "no pcx folder in the corpus at " << corpusDir();     \
    } while (0)

// The kit, headless, to show files and write them as the program does.
class WithTheKit : public ::testing::Test {
protected:
    // The core's picture is the kit's: the same values less the table's first entry,
    // and the table's colours as its palette.
    static void expectSameAsTheKit(const Frame& core, const KitPcxPicture& kit) {
        ASSERT_EQ(kit.shown, 0);
        ASSERT_TRUE(kit.hasTable);
        ASSERT_EQ(core.kind, PW_PIXELS_INDEXED);
        ASSERT_EQ(core.pixels.size(), kit.values.size());
        for (size_t i = 0; i < core.pixels.size(); ++i)
            ASSERT_EQ(core.pixels[i] + kit.first, kit.values[i]) << "pixel " << i % core.width << "," << i / core.width;
        EXPECT_EQ(core.palette, asColors(kit.colors));
    }

    KitPcxSession kit;
};

// ---- the corpus -----------------------------------------------------------------------

constexpr const char* kCrasher = "ossfuzz-4836216264589312.pcx";

class CorePcxCorpus : public WithTheKit {};

// The broken ones are refused or partly decoded, with a reason that names the format.
TEST_F(CorePcxCorpus, EveryFileDecodesOrIsRefusedInWords) {
    const auto files = pcxCorpus();
    NEED_PCX_CORPUS(files);
    int decoded = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const Decoded d = decodeBytes(readBytes(file));
        if (d.result == PW_OK) {
            ++decoded;
            EXPECT_EQ(d.frame.width, d.info.width);
            const size_t pixelBytes = d.info.pixels == PW_PIXELS_RGB ? 3 : 1;
            EXPECT_EQ(d.frame.pixels.size(), size_t{d.info.width} * d.info.height * pixelBytes);
            continue;
        }
        EXPECT_NE(d.reason.find("PCX"), std::string::npos) << d.reason;
        if (d.result == PW_ERROR_TRUNCATED || d.result == PW_ERROR_CORRUPT) {
            EXPECT_TRUE(d.hasFrame || d.info.width == 0) << "a partial picture is handed out";
        }
    }
    EXPECT_GE(decoded, 3);
}

TEST_F(CorePcxCorpus, TheFuzzersCrasherIsRefused) {
    const fs::path file = corpusDir() / "pcx" / kCrasher;
    if (!fs::exists(file)) GTEST_SKIP() << "no " << file;
    const Decoded d = decodeBytes(readBytes(file));
    EXPECT_EQ(d.result, PW_ERROR_FORMAT) << d.reason;
    EXPECT_FALSE(d.hasFrame);
}

TEST_F(CorePcxCorpus, FilesTheCoreDecodesGiveTheValuesAndColoursTheKitShows) {
    const auto files = pcxCorpus();
    NEED_PCX_CORPUS(files);
    int matched = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const Decoded d = decodeBytes(readBytes(file));
        if (d.result != PW_OK || d.info.pixels != PW_PIXELS_INDEXED) continue;
        expectSameAsTheKit(d.frame, kit.show(file.string(), d.info.width, d.info.height));
        ++matched;
    }
    EXPECT_GE(matched, 3);
}

// Pillow 9 spaces a 4-plane file's planes by its width, not its bytes a line (the kit
// test of the same file says so), so that file is left to the kit; and it takes the
// crasher's encoding byte of 32 for run-length data, which the core does not.
TEST_F(CorePcxCorpus, FilesPillowDecodesGiveItsIndicesAndColours) {
    PCX_NEED_PILLOW();
    const auto files = pcxCorpus();
    NEED_PCX_CORPUS(files);
    int matched = 0;
    for (const fs::path& file : files) {
        if (file.filename() == "p_4_planes.pcx" || file.filename() == kCrasher) continue;
        SCOPED_TRACE(file.filename().string());
        const auto colors = pwtest::pillowReadPcx(file.string());
        const Decoded d = decodeBytes(readBytes(file));
        if (!colors) {
            EXPECT_NE(d.result, PW_OK) << "Pillow refuses it";
            continue;
        }
        ASSERT_EQ(d.result, PW_OK) << d.reason;
        ASSERT_EQ(static_cast<int>(d.frame.width), colors->width);
        ASSERT_EQ(static_cast<int>(d.frame.height), colors->height);
        const auto indices = pwtest::pillowPcxIndices(file.string());
        ASSERT_TRUE(indices.has_value());
        EXPECT_EQ(d.frame.pixels, *indices);
        ++matched;
        // Pillow shows every 1-bit file black and white; the core only those whose
        // header does not give two colours.
        const std::vector<pw_color> blackAndWhite{{0, 0, 0}, {255, 255, 255}};
        if (d.info.bits_per_pixel == 1 && d.frame.palette != blackAndWhite) continue;
        for (size_t i = 0; i < d.frame.pixels.size(); ++i) {
            const pw_color c = d.frame.palette.at(d.frame.pixels[i]);
            ASSERT_EQ(uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue, colors->pixels[i]) << "pixel " << i;
        }
    }
    EXPECT_GE(matched, 2);
}

// ---- every kind of line, against the kit ----------------------------------------------

PcxFixture withBlock(PcxFixture f) { return f.paletteBlock(distinctColors()); }

struct LineCase {
    const char* name;
    PcxFixture file;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

PcxFixture sameHeaderColors(PcxFixture f) {
    f.colors[1] = f.colors[0];
    return f;
}
PcxFixture version(PcxFixture f, int v) {
    f.version = static_cast<uint8_t>(v);
    return f;
}
PcxFixture bytesPerLine(PcxFixture f, int n) {
    f.bytesPerLine = static_cast<uint16_t>(n);
    return f;
}

const LineCase kLines[] = {
    {"one bit odd width", PcxFixture(13, 2, 1).lines({0xA5, 0x5F, 0x3C, 0x81})},
    {"one bit whose header colours are the same", sameHeaderColors(PcxFixture(8, 1, 1).lines({0xA5, 0}))},
    {"two bits", PcxFixture(5, 2, 2).lines({0x1B, 0xC0, 0xE4, 0x40})},
    {"four bits odd width", PcxFixture(3, 2, 4).lines({0x12, 0x30, 0xAB, 0xC0})},
    {"two planes", PcxFixture(10, 1, 1, 2).lines({0xF0, 0x80, 0x33, 0x40})},
    {"three planes", PcxFixture(10, 1, 1, 3).lines({0xF0, 0x80, 0x33, 0x40, 0x0F, 0xC0})},
    {"four planes", PcxFixture(9, 2, 1, 4).lines({0xFF, 0, 0x0F, 0x80, 0xF0, 0, 0x33, 0x80, 1, 2, 3, 4, 5, 6, 7, 8})},
    {"eight bits with the block", withBlock(PcxFixture(3, 2).lines({1, 200, 255, 0, 7, 8, 9, 0}))},
    {"eight bits without a block", PcxFixture(3, 2).lines({1, 200, 255, 0, 7, 8, 9, 0})},
    {"eight bits of version three with a block", version(withBlock(PcxFixture(4, 1).lines({3, 4, 5, 6})), 3)},
    {"eight bits with an unmarked block",
     PcxFixture(4, 1).lines({3, 4, 5, 6}).paletteBlock(distinctColors(), 11)},
    {"lines longer than the width", bytesPerLine(PcxFixture(3, 2).lines({1, 2, 3, 9, 9, 9, 4, 5, 6, 9, 9, 9}), 6)},
    {"odd bytes a line", bytesPerLine(PcxFixture(3, 2).lines({1, 2, 3, 4, 5, 6}), 3)},
    // Line 0 ends two bytes into a run of 6, which open line 1; a run of 10 fills the
    // rest of line 1 and all of line 2.
    {"runs across line ends", PcxFixture(4, 3).raw({0xC6, 7, 1, 0xCA, 9})},
    {"runs of no bytes", PcxFixture(4, 1).raw({0xC0, 5, 1, 0xC0, 0, 2, 3, 4})},
    {"a window away from the corner", PcxFixture(4, 1, 8, 1, 5, 100, 7).lines({1, 2, 3, 4})},
};

class CorePcxLines : public WithTheKit, public ::testing::WithParamInterface<LineCase> {};

TEST_P(CorePcxLines, GiveTheValuesAndColoursTheKitShows) {
    const PcxFixture& f = GetParam().file;
    const Decoded d = decodeBytes(f.bytes());
    ASSERT_EQ(d.result, PW_OK) << d.reason;
    EXPECT_EQ(d.info.format, PW_FORMAT_PCX);
    EXPECT_EQ(d.info.bits_per_pixel, uint32_t(f.bitsPerPixel) * f.planes);
    EXPECT_EQ(d.info.colors, d.frame.palette.size());
    const std::string path = kit.file("line.pcx");
    writeFile(path, f.bytes());
    expectSameAsTheKit(d.frame, kit.show(path, d.info.width, d.info.height));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CorePcxLines, ::testing::ValuesIn(kLines), pwtest::NameField{});

TEST(CorePcxReader, RunsAcrossLineEndsGoOnIntoTheNextLine) {
    const Decoded d = decodeBytes(PcxFixture(4, 3).raw({0xC6, 7, 1, 0xCA, 9}).bytes());
    ASSERT_EQ(d.result, PW_OK) << d.reason;
    EXPECT_EQ(d.frame.pixels, (Bytes{7, 7, 7, 7, 7, 7, 1, 9, 9, 9, 9, 9}));
}

// The kit colours such pixels from the block's entry 10 on, where its own palette puts
// them; the file's own colours for them are the header's, as Pillow reads them too.
TEST(CorePcxReader, PixelsBelowEightBitsKeepTheHeaderColoursBesideABlock) {
    const PcxFixture f = withBlock(PcxFixture(10, 1, 1, 4).lines({0xF0, 0x80, 0x33, 0x40, 0x0F, 0xC0, 1, 2}));
    const Decoded d = decodeBytes(f.bytes());
    ASSERT_EQ(d.result, PW_OK) << d.reason;
    EXPECT_EQ(d.frame.palette, std::vector<pw_color>(f.colors, f.colors + 16));
}

TEST(CorePcxReader, ThreePlanesOfEightBitsGiveTheColoursPillowReads) {
    PCX_NEED_PILLOW();
    ScratchFolder folder;
    // Red, green and blue lines of 6 bytes for 5 columns; then a row of runs. (Pillow 9
    // spaces the planes by the width where the line's bytes are a multiple of it.)
    PcxFixture f(5, 2, 8, 3);
    f.lines({10, 200, 255, 0, 7, 0, 20, 0, 193, 1, 2, 0, 30, 100, 7, 3, 4, 0});
    f.raw({0xC6, 250, 0xC6, 1, 0xC6, 0xC0});
    const Decoded d = decodeBytes(f.bytes());
    ASSERT_EQ(d.result, PW_OK) << d.reason;
    EXPECT_EQ(d.info.pixels, PW_PIXELS_RGB);
    EXPECT_EQ(d.info.bits_per_pixel, 24u);
    EXPECT_EQ(d.info.colors, 0u);
    writeFile(folder.file("rgb.pcx"), f.bytes());
    const auto pillow = pwtest::pillowReadPcx(folder.file("rgb.pcx"));
    ASSERT_TRUE(pillow.has_value());
    ASSERT_EQ(pillow->pixels.size() * 3, d.frame.pixels.size());
    for (size_t i = 0; i < pillow->pixels.size(); ++i) {
        const uint8_t* p = d.frame.pixels.data() + 3 * i;
        EXPECT_EQ(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2], pillow->pixels[i]) << "pixel " << i;
    }
}

// ---- refusals and partial pictures ----------------------------------------------------

struct Refusal {
    const char* name;
    Bytes file;
    pw_result result;
    uint32_t maxWidth = 0;
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

Bytes eightBitFile(void (*bend)(PcxFixture&)) {
    PcxFixture f(4, 2);
    f.lines({1, 2, 3, 4, 5, 6, 7, 8});
    bend(f);
    return f.bytes();
}

Bytes firstBytes(Bytes file, size_t count) {
    file.resize(count);
    return file;
}

const Refusal kRefusals[] = {
    {"a header cut short", firstBytes(eightBitFile([](PcxFixture&) {}), 100), PW_ERROR_TRUNCATED},
    {"an unknown version", eightBitFile([](PcxFixture& h) { h.version = 1; }), PW_ERROR_FORMAT},
    {"no run length encoding", eightBitFile([](PcxFixture& h) { h.encoding = 0; }), PW_ERROR_FORMAT},
    {"three bits a pixel", eightBitFile([](PcxFixture& h) { h.bitsPerPixel = 3; }), PW_ERROR_FORMAT},
    {"two bits in two planes", eightBitFile([](PcxFixture& h) { h.bitsPerPixel = 2, h.planes = 2; }),
     PW_ERROR_UNSUPPORTED},
    {"eight bits in four planes", eightBitFile([](PcxFixture& h) { h.planes = 4; }), PW_ERROR_UNSUPPORTED},
    {"no planes", eightBitFile([](PcxFixture& h) { h.planes = 0; }), PW_ERROR_UNSUPPORTED},
    {"a window whose right is left of its left", eightBitFile([](PcxFixture& h) { h.xMax = -1; }), PW_ERROR_CORRUPT},
    {"a window whose bottom is above its top", eightBitFile([](PcxFixture& h) { h.yMin = 5; }), PW_ERROR_CORRUPT},
    {"lines too short for the width", eightBitFile([](PcxFixture& h) { h.bytesPerLine = 3; }), PW_ERROR_CORRUPT},
    // The corners are unsigned: rows 0 to 65535, one past the reader's limit.
    {"a window taller than the limit", eightBitFile([](PcxFixture& h) { h.yMin = 0, h.yMax = -1; }),
     PW_ERROR_LIMIT},
    {"a width over the reader's own limit", eightBitFile([](PcxFixture&) {}), PW_ERROR_LIMIT, 3},
};

class CorePcxRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(CorePcxRefusals, HaveTheirOwnCodeAndAReasonNamingTheFormat) {
    const Refusal& r = GetParam();
    Reader reader = readerOverMemory(r.file);
    if (r.maxWidth) {
        pw_limits limits{};
        limits.max_width = r.maxWidth;
        ASSERT_EQ(pw_reader_set_limits(reader.get(), &limits), PW_OK);
    }
    pw_info info{};
    EXPECT_EQ(pw_reader_info(reader.get(), &info), r.result);
    const std::string reason = pw_reader_error(reader.get());
    EXPECT_NE(reason.find("PCX"), std::string::npos) << reason;
    pw_image* image = nullptr;
    EXPECT_EQ(pw_reader_next(reader.get(), &image, nullptr), r.result);
    EXPECT_EQ(image, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Headers, CorePcxRefusals, ::testing::ValuesIn(kRefusals), pwtest::NameField{});

TEST(CorePcxReader, DataThatEndsEarlyGivesThePartialPicture) {
    struct Case {
        const char* what;
        PcxFixture file;
    } cases[] = {{"between codes", PcxFixture(4, 4).lines({1, 2, 3, 4, 5, 6})},
                 {"between a count and its value", PcxFixture(4, 4).lines({1, 2, 3, 4, 5, 6}).raw({0xC3})}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = decodeBytes(c.file.bytes());
        EXPECT_EQ(d.result, PW_ERROR_TRUNCATED);
        EXPECT_NE(d.reason.find("PCX"), std::string::npos) << d.reason;
        ASSERT_TRUE(d.hasFrame);
        EXPECT_EQ(d.frame.pixels, (Bytes{1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(d.frame.palette.size(), 256u);
    }
}

// Ten, a known version, run-length encoding and a pixel depth: text and other
// formats' files that start with a newline are left alone.
TEST(CorePcxReader, ClaimsOnlyInputWhoseFirstBytesArePcx) {
    const struct {
        Bytes head;
        bool pcx;
    } cases[] = {{{10, 5, 1, 8}, true},  {{10, 0, 1, 1}, true},  {{10, 3, 1, 4}, true},
                 {{10, 6, 1, 8}, false}, {{10, 5, 2, 8}, false}, {{10, 5, 1, 24}, false},
                 {{'\n', 'h', 'i', '\n'}, false}, {{10, 5, 1}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << int(c.head[1]) << ", " << c.head.size() << " bytes");
        Bytes file = c.head;
        if (file.size() == 4) file.resize(200, 0);
        const Decoded d = decodeBytes(file);
        if (c.pcx)
            EXPECT_NE(d.result, PW_ERROR_FORMAT) << d.reason;
        else
            EXPECT_EQ(d.result, PW_ERROR_FORMAT) << d.reason;
    }
}

// ---- the inputs ---------------------------------------------------------------------------

// 300 x 5 pixels in runs of 63 that cross line ends.
PcxFixture longRuns() {
    PcxFixture f(300, 5);
    for (int i = 0; i < 23; ++i) f.raw({0xFF, i * 11});
    f.raw({0xF3, 250});
    return f;
}

struct Chunked {
    const Bytes* bytes;
    size_t at = 0;
};

// A few bytes at a time, and no seek: the palette block is found by reading to the end.
int64_t readChunk(void* user, void* buffer, size_t size) {
    auto* c = static_cast<Chunked*>(user);
    const size_t n = std::min({size, size_t{97}, c->bytes->size() - c->at});
    std::memcpy(buffer, c->bytes->data() + c->at, n);
    c->at += n;
    return static_cast<int64_t>(n);
}

TEST(CorePcxReader, MemoryPathAndCallbackInputsGiveTheSamePicture) {
    ScratchFolder folder;
    std::vector<std::pair<std::string, Bytes>> inputs;
    for (const fs::path& file : pcxCorpus()) inputs.emplace_back(file.filename().string(), readBytes(file));
    inputs.emplace_back("runs and a block", withBlock(longRuns()).bytes());
    PcxFixture later = withBlock(longRuns());
    later.tail.insert(later.tail.begin(), 5000, 0x0C);
    inputs.emplace_back("a block after other bytes", later.bytes());
    inputs.emplace_back("cut", PcxFixture(4, 4).lines({1, 2, 3, 4, 5, 6}).bytes());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        const Decoded fromMemory = decodeBytes(bytes);
        const std::string path = folder.file(name);
        writeFile(path, bytes);
        EXPECT_TRUE(decodeWith(readerOverPath(path)) == fromMemory) << decodeWith(readerOverPath(path)).reason;
        Chunked chunked{&bytes};
        const pw_read_callbacks callbacks{readChunk, nullptr};
        Reader reader = newReader();
        ASSERT_EQ(pw_reader_set_callbacks(reader.get(), &callbacks, &chunked), PW_OK);
        const Decoded fromCallbacks = decodeWith(std::move(reader));
        EXPECT_TRUE(fromCallbacks == fromMemory) << fromCallbacks.reason << " / " << fromMemory.reason;
    }
}

TEST(CorePcxReader, GivesOnePictureAndTheSameOneAfterARewind) {
    const Bytes file = withBlock(PcxFixture(5, 3).lines({1, 2, 3, 4, 5, 0, 6, 7, 8, 9, 10, 0, 11, 12, 13, 14, 15, 0}))
                           .bytes();
    Reader reader = readerOverMemory(file);
    const std::vector<Frame> first = decodeAll(reader.get());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].palette, distinctColors());
    ASSERT_EQ(pw_reader_rewind(reader.get()), PW_OK);
    EXPECT_EQ(decodeAll(reader.get()), first);
}

// ---- the writer -------------------------------------------------------------------------

Image indexedImage(uint32_t width, uint32_t height, const Bytes& pixels, const std::vector<pw_color>& palette) {
    pw_image* image = nullptr;
    EXPECT_EQ(pw_image_create(&image, PW_PIXELS_INDEXED, width, height), PW_OK);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(pw_image_pixels(image) + y * pw_image_stride(image), pixels.data() + y * width, width);
    EXPECT_EQ(pw_image_set_palette(image, palette.data(), static_cast<uint32_t>(palette.size())), PW_OK);
    return Image(image);
}

Image rgbImage(uint32_t width, uint32_t height, const Bytes& pixels) {
    pw_image* image = nullptr;
    EXPECT_EQ(pw_image_create(&image, PW_PIXELS_RGB, width, height), PW_OK);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(pw_image_pixels(image) + y * pw_image_stride(image), pixels.data() + y * width * 3, width * 3);
    return Image(image);
}

// The file, or the result of a failure.
pw_result writePcx(const pw_image* image, Bytes& out) {
    pw_writer* made = nullptr;
    EXPECT_EQ(pw_writer_create(&made, PW_FORMAT_PCX), PW_OK);
    Writer writer(made);
    EXPECT_EQ(pw_writer_set_memory(writer.get()), PW_OK);
    pw_result result = pw_writer_add(writer.get(), image, 0);
    if (result != PW_OK) return result;
    result = pw_writer_finish(writer.get());
    if (result != PW_OK) return result;
    const void* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(pw_writer_memory(writer.get(), &data, &size), PW_OK);
    out.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return PW_OK;
}

// Runs, lone bytes, values from 192 up, and long runs, by a rule of the case.
Bytes pattern(uint32_t width, uint32_t height, uint32_t values, uint32_t seed) {
    Bytes out;
    uint32_t state = seed;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            const bool inRun = (x / 9 + y) % 3 != 0 || x > 100;
            out.push_back(static_cast<uint8_t>((inRun ? (x / 9 + y * 5) : state >> 16) % values));
        }
    return out;
}

struct WriteCase {
    uint32_t width, height, colors;
};

class CorePcxWriter : public WithTheKit {};

TEST_F(CorePcxWriter, WritesIndexedPicturesAsTheKitsExactWriterDoes) {
    const WriteCase cases[] = {{1, 1, 1}, {13, 3, 16}, {64, 2, 2}, {200, 4, 256}, {7, 5, 200}};
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.colors << " colours");
        const Bytes pixels = pattern(c.width, c.height, c.colors, c.width);
        const std::vector<pw_color> all = distinctColors();
        const std::vector<pw_color> palette(all.begin(), all.begin() + c.colors);
        std::vector<KitColor> table;
        for (const pw_color& p : palette) table.push_back({p.red, p.green, p.blue});
        const Bytes kitFile = kit.makeExact(c.width, c.height, pixels, table);
        ASSERT_FALSE(kitFile.empty());
        Bytes core;
        ASSERT_EQ(writePcx(indexedImage(c.width, c.height, pixels, palette).get(), core), PW_OK);
        EXPECT_EQ(core, kitFile);
    }
}

TEST(CorePcxWriterRoundTrip, IndexedPicturesReadBackExactlyWithThePaletteThenBlack) {
    const WriteCase cases[] = {{1, 1, 256}, {7, 3, 256}, {333, 2, 256}, {5, 4, 5}};
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.colors << " colours");
        const Bytes pixels = pattern(c.width, c.height, c.colors, 7);
        std::vector<pw_color> palette;
        for (uint32_t i = 0; i < c.colors; ++i) palette.push_back({uint8_t(255 - i), uint8_t(i * 3), uint8_t(i)});
        Bytes file;
        ASSERT_EQ(writePcx(indexedImage(c.width, c.height, pixels, palette).get(), file), PW_OK);
        const Decoded d = decodeBytes(file);
        ASSERT_EQ(d.result, PW_OK) << d.reason;
        EXPECT_EQ(d.frame.pixels, pixels);
        palette.resize(256, pw_color{0, 0, 0});
        EXPECT_EQ(d.frame.palette, palette);
    }
}

TEST(CorePcxWriterRoundTrip, RgbPicturesReadBackExactlyAsThreePlanes) {
    const WriteCase cases[] = {{1, 1, 0}, {5, 3, 0}, {150, 4, 0}};
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const Bytes pixels = pattern(c.width * 3, c.height, 256, 11);
        Bytes file;
        ASSERT_EQ(writePcx(rgbImage(c.width, c.height, pixels).get(), file), PW_OK);
        ASSERT_GE(file.size(), 128u);
        EXPECT_EQ(file[1], 5);   // version
        EXPECT_EQ(file[2], 1);   // run-length encoded
        EXPECT_EQ(file[3], 8);   // bits a plane
        EXPECT_EQ(file[65], 3);  // planes
        const Decoded d = decodeBytes(file);
        ASSERT_EQ(d.result, PW_OK) << d.reason;
        EXPECT_EQ(d.info.pixels, PW_PIXELS_RGB);
        EXPECT_EQ(d.frame.pixels, pixels);
    }
}

TEST(CorePcxWriterRoundTrip, PillowReadsTheRgbFileAsWritten) {
    PCX_NEED_PILLOW();
    ScratchFolder folder;
    const uint32_t width = 9, height = 4;
    const Bytes pixels = pattern(width * 3, height, 256, 3);
    Bytes file;
    ASSERT_EQ(writePcx(rgbImage(width, height, pixels).get(), file), PW_OK);
    const std::string path = folder.file("rgb.pcx");
    writeFile(path, file);
    const auto pillow = pwtest::pillowReadPcx(path);
    ASSERT_TRUE(pillow.has_value());
    ASSERT_EQ(pillow->pixels.size(), size_t{width} * height);
    for (size_t i = 0; i < pillow->pixels.size(); ++i)
        EXPECT_EQ(uint32_t(pixels[3 * i]) << 16 | uint32_t(pixels[3 * i + 1]) << 8 | pixels[3 * i + 2],
                  pillow->pixels[i]) << "pixel " << i;
}

// The window's corners and a line's bytes are 16-bit fields: 65535 columns or rows at most.
TEST(CorePcxWriterRoundTrip, SizesThePcxWindowCannotHoldAreRefused) {
    const struct {
        uint32_t width, height;
        pw_result result;
    } cases[] = {{65535, 1, PW_OK}, {1, 65535, PW_OK}, {65536, 1, PW_ERROR_SIZE}, {1, 65536, PW_ERROR_SIZE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        for (pw_pixels kind : {PW_PIXELS_INDEXED, PW_PIXELS_RGB}) {
            pw_image* made = nullptr;
            ASSERT_EQ(pw_image_create(&made, kind, c.width, c.height), PW_OK);
            Image image(made);
            Bytes file;
            ASSERT_EQ(writePcx(image.get(), file), c.result);
            if (c.result != PW_OK) continue;
            const Decoded d = decodeBytes(file);
            ASSERT_EQ(d.result, PW_OK) << d.reason;
            EXPECT_EQ(d.info.width, c.width);
            EXPECT_EQ(d.info.height, c.height);
        }
    }
}

}  // namespace
