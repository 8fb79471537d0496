// SPDX-License-Identifier: MIT
// Indexed PNG: the writer's depths and palette, read back by Pillow; Pillow's and
// ImageMagick's files (plain and interlaced) shown with their indices and colours, placed
// and clipped as the other displays do; grey and true-colour files fitted; broken and
// hostile files refused with libpng's reason; a failed write that keeps the earlier file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "support/bmp_fixture.h"
#include "support/bmp_pillow.h"
#include "support/exact_picture.h"
#include "support/headless_env.h"
#include "support/pcx_fixtures.h"
#include "support/pcx_reference.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Offsets in a PNG: IHDR's fields, then the PLTE chunk's length.
constexpr size_t kWidthAt = 16, kBitDepthAt = 24, kColorTypeAt = 25, kInterlaceAt = 28, kIhdrCrcAt = 29,
                 kPlteLengthAt = 33;

uint32_t be32At(const Bytes& b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}
void putBe32(Bytes& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(v >> (24 - 8 * k));
}
// The CRC of PNG chunks, for fixtures whose IHDR is bent.
uint32_t crc32Of(const uint8_t* p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
// Sets IHDR's width and mends its CRC.
Bytes withWidth(Bytes png, uint32_t width) {
    putBe32(png, kWidthAt, width);
    putBe32(png, kIhdrCrcAt, crc32Of(png.data() + 12, 17));
    return png;
}

// Pillow's files: indexed at 1, 2, 4 and 8 bits (37 x 11, every index used), grey,
// one-bit grey and true colour, and a tall stored (uncompressed) indexed picture.
const char* kPillowWrites = R"(
import sys, random
from PIL import Image
out = sys.argv[1]
for bits in (1, 2, 4, 8):
    n = 1 << bits
    im = Image.new('P', (37, 11))
    im.putdata([(x * 7 + y * 3) % n for y in range(11) for x in range(37)])
    im.putpalette([(i * 37 + k * 91) % 256 for i in range(n) for k in range(3)])
    im.save('%s/p%d.png' % (out, bits), bits=bits)
Image.new('L', (5, 4), 77).save(out + '/grey.png')
Image.new('1', (5, 4), 1).save(out + '/bits.png')
Image.new('RGB', (5, 4), (1, 2, 3)).save(out + '/rgb.png')
random.seed(7)
im = Image.new('P', (64, 1000))
im.putdata([random.randrange(256) for _ in range(64 * 1000)])
im.putpalette([(i * 5 + k * 100) % 256 for i in range(256) for k in range(3)])
im.save(out + '/tall.png', compress_level=0)
)";

class Png : public ::testing::Test {
protected:
    void SetUp() override { env.bindKit(); }
    void TearDown() override { freeBuffer(); }
    void openBuffer(int w, int h, uint8_t fill = 0) {
        freeBuffer();
        handle = pwBufferCreate(uint16_t(w), uint16_t(h));
        ASSERT_EQ(pwBufferOpen(handle), PW_OK);
        std::memset(pwState.bits, fill, pwState.pixelCount);
    }
    void freeBuffer() {
        pwBufferClose();
        pwBufferFree(handle);
        handle = -1;
    }
    void setPixel(int x, int y, uint8_t v) { pwState.bits[size_t(pwState.maxY - y) * pwState.stride + size_t(x)] = v; }
    // Pillow's files in the scratch folder, once per test that asks.
    std::string pillowFile(const std::string& name) {
        if (!wrote) wrote = pwtest::runPython(kPillowWrites, {env.folder.path().string()});
        EXPECT_TRUE(wrote) << "Pillow did not write its files";
        return env.folder.file(name);
    }
    std::vector<uint8_t> shownIndices(int w, int h) {
        std::vector<uint8_t> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out.push_back(pwtest::bufferPixel(x, y));
        return out;
    }
    // Shows a file with its own indices, in a buffer of its size: the table it keeps.
    PwColorTable showOwn(const std::string& path, int w, int h) {
        openBuffer(w, h);
        EXPECT_EQ(pwShowPng(path.c_str(), PW_NO_REDUCTION), PW_OK) << pwPngError();
        PwColorTable table{};
        EXPECT_EQ(pwShownColors(&table), PW_OK);
        return table;
    }

    pwtest::Headless env{8};
    int16_t handle = -1;
    bool wrote = false;
};

// The region holds first + (x * 7 + y * 3) % values; the file takes the fewest bits that
// hold the highest value used, and a PLTE of that many colours.
TEST_F(Png, WritesTheFewestBitsThatHoldTheValuesUsed) {
    PW_NEED_PILLOW();
    struct Case {
        uint16_t first, count, values, bits;
    } cases[] = {{0, 256, 2, 1}, {0, 256, 3, 2}, {0, 256, 4, 2}, {0, 256, 16, 4}, {0, 256, 17, 8},
                 {0, 256, 256, 8}, {10, 2, 2, 1}, {10, 16, 5, 4}, {10, 246, 200, 8}};
    std::vector<std::string> files;
    std::vector<std::vector<uint32_t>> pictures;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << c.first << ", values " << c.values);
        openBuffer(37, 11);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 37; ++x) setPixel(x, y, uint8_t(c.first + (x * 7 + y * 3) % c.values));
        PwColorTable table{};
        table.first = c.first;
        table.count = c.count;
        const std::vector<ColorTriple> colors = pwtest::distinctColors();
        std::copy(colors.begin(), colors.begin() + c.count, table.colors);
        files.push_back(env.folder.file("made" + std::to_string(files.size()) + ".png"));
        ASSERT_EQ(pwMakePng(0, 36, 0, 10, &table, files.back().c_str()), PW_OK);
        const Bytes png = pwtest::readBytes(files.back());
        EXPECT_EQ(png[kBitDepthAt], c.bits);
        EXPECT_EQ(png[kColorTypeAt], 3) << "indexed";
        EXPECT_EQ(be32At(png, kPlteLengthAt), 3u * c.values) << "PLTE";
        pictures.push_back(pwtest::tableColors(37, 11, table));
    }
    const std::vector<pwtest::PillowPicture> read = pwtest::pillowDecode(files);
    for (size_t k = 0; k < files.size(); ++k) {
        ASSERT_TRUE(read[k].ok) << files[k];
        EXPECT_EQ(pwtest::pillowColors(read[k]), pictures[k]) << files[k];
    }
}

// Every depth, plain from Pillow and interlaced from ImageMagick: the buffer holds the
// file's indices (from 10 on below 8 bits), and the kept table shows Pillow's colours.
TEST_F(Png, IndexedFilesOfEveryDepthShowTheirIndicesAndColours) {
    PW_NEED_PILLOW();
    PCX_NEED_MAGICK();
    for (int bits : {1, 2, 4, 8}) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) of "p" + string.
        const std::string depth = std::to_string(bits) + ".png";
        const std::string plain = pillowFile(std::string(1, 'p').append(depth));
        const std::string interlaced = env.folder.file(std::string(1, 'i').append(depth));
        ASSERT_TRUE(pwtest::runMagick({plain, "-interlace", "PNG", "-define", "png:bit-depth=" + std::to_string(bits),
                                       "PNG8:" + interlaced}));
        for (const std::string& path : {plain, interlaced}) {
            SCOPED_TRACE(path);
            const Bytes file = pwtest::readBytes(path);
            ASSERT_EQ(file[kBitDepthAt], bits);
            ASSERT_EQ(file[kInterlaceAt], path == plain ? 0 : 1);
            const PwColorTable table = showOwn(path, 37, 11);
            EXPECT_EQ(table.first, bits < 8 ? 10 : 0);
            const pwtest::PillowPicture pillow = pwtest::pillowDecode({path}).front();
            ASSERT_TRUE(pillow.ok);
            EXPECT_EQ(pwtest::tableColors(37, 11, table), pwtest::pillowColors(pillow));
            auto indices = pwtest::pillowPcxIndices(path);
            ASSERT_TRUE(indices.has_value());
            for (uint8_t& v : *indices) v = uint8_t(v + table.first);
            EXPECT_EQ(shownIndices(37, 11), *indices);
        }
    }
}

// Pillow saves what it read of each file with its defaults: the kit's file is never the
// larger, whether runs suit the picture (flat) or repeats do (a repeating grain, an
// ordered dither), which the kit's sample of rows must tell apart.
TEST_F(Png, FilesAreNoLargerThanPillowsDefaultSave) {
    PW_NEED_PILLOW();
    constexpr int kW = 400, kH = 300;  // large enough to be sampled
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    struct Case {
        const char* name;
        uint8_t (*pixel)(int x, int y);
    } cases[] = {
        {"shaded with a repeating grain", [](int x, int y) { return uint8_t((x / 3 + y / 2 + (x * 7919 + y * 104729) % 23) % 256); }},
        {"flat", [](int x, int y) { return uint8_t((x / 50 * 7 + y / 40 * 13) % 200); }},
        {"dithered", [](int x, int y) { return uint8_t(((x + y) / 3 + kBayer[y & 3][x & 3]) / 16 * 16); }},
    };
    PwColorTable table{};
    table.count = 256;
    const std::vector<ColorTriple> colors = pwtest::distinctColors();
    std::copy(colors.begin(), colors.end(), table.colors);
    const char* resave = R"(
import sys
from PIL import Image
Image.open(sys.argv[1]).save(sys.argv[2])
)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openBuffer(kW, kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) setPixel(x, y, c.pixel(x, y));
        const std::string ours = env.folder.file("ours.png"), pillow = env.folder.file("pillow.png");
        ASSERT_EQ(pwMakePng(0, kW - 1, 0, kH - 1, &table, ours.c_str()), PW_OK);
        ASSERT_TRUE(pwtest::runPython(resave, {ours, pillow}));
        EXPECT_LE(pwtest::readBytes(ours).size(), pwtest::readBytes(pillow).size());
    }
}

// A 37 x 11 picture at cursors that put it across each edge of a 16 x 8 buffer: what
// lands inside shows, the rest of the buffer keeps its 0xEE.
TEST_F(Png, ThePictureIsPlacedAtTheCursorAndClippedToTheBuffer) {
    PW_NEED_PILLOW();
    PCX_NEED_MAGICK();
    const std::string plain = pillowFile("p8.png"), interlaced = env.folder.file("i8.png");
    ASSERT_TRUE(pwtest::runMagick({plain, "-interlace", "PNG", "PNG8:" + interlaced}));
    struct Cursor {
        int16_t x, y;
    } cursors[] = {{0, 0}, {-30, -5}, {-3, 4}, {10, -8}, {12, 6}, {16, 0}, {0, 8}, {-37, 0}};
    for (const std::string& path : {plain, interlaced}) {
        showOwn(path, 37, 11);
        const std::vector<uint8_t> whole = shownIndices(37, 11);
        for (const Cursor& c : cursors) {
            SCOPED_TRACE(testing::Message() << path << " at " << c.x << "," << c.y);
            openBuffer(16, 8, 0xEE);
            pwMoveTo(c.x, c.y);
            ASSERT_EQ(pwShowPng(path.c_str(), PW_AT_CURSOR | PW_NO_REDUCTION), PW_OK);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 16; ++x) {
                    const int px = x - c.x, py = y - c.y;
                    const bool inside = px >= 0 && px < 37 && py >= 0 && py < 11;
                    ASSERT_EQ(pwtest::bufferPixel(x, y), inside ? whole[size_t(py * 37 + px)] : 0xEE) << x << "," << y;
                }
        }
    }
}

// A stored picture of 1000 rows cut off after 600: a buffer of 16 rows takes what lies
// before the cut, since no row below it is decoded; one of all 1000 rows meets the end.
TEST_F(Png, RowsBelowTheBufferAreNeverRead) {
    PW_NEED_PILLOW();
    const Bytes whole = pwtest::readBytes(pillowFile("tall.png"));
    const std::string cut = env.folder.file("cut.png");
    pwtest::writeBytes(cut, Bytes(whole.begin(), whole.begin() + long(whole.size() * 6 / 10)));
    showOwn(pillowFile("tall.png"), 64, 16);
    const std::vector<uint8_t> top = shownIndices(64, 16);
    openBuffer(64, 16);
    EXPECT_EQ(pwShowPng(cut.c_str(), PW_NO_REDUCTION), PW_OK) << pwPngError();
    EXPECT_EQ(shownIndices(64, 16), top);
    openBuffer(64, 1000);
    EXPECT_EQ(pwShowPng(cut.c_str(), PW_NO_REDUCTION), PW_SHOW_NOT_THIS_FORMAT);
    EXPECT_STREQ(pwPngError(), "the file ends early");
    PwColorTable table;
    EXPECT_EQ(pwShownColors(&table), PW_NOT_THIS_FORMAT) << "a refused picture keeps no table";
}

// Grey, one-bit grey and true colour are fitted, their size told; they hold no PLTE.
TEST_F(Png, GreyAndTrueColourFilesAreShownFitted) {
    PW_NEED_PILLOW();
    const std::pair<const char*, uint32_t> cases[] = {{"grey.png", 0x4D4D4D}, {"bits.png", 0xFFFFFF}, {"rgb.png", 0x010203}};
    for (const auto& [name, colour] : cases) {
        SCOPED_TRACE(name);
        openBuffer(8, 8, 0xEE);
        const std::string path = pillowFile(name);
        EXPECT_EQ(pwShowPng(path.c_str(), 0), PW_OK) << pwPngError();
        EXPECT_EQ(pwtest::bufferColor(4, 3), colour);
        EXPECT_EQ(pwtest::bufferPixel(5, 3), 0xEE) << "right of the picture";
        int16_t w = 0, h = 0;
        EXPECT_EQ(pwPngSize(path.c_str(), &w, &h), PW_OK);
        EXPECT_EQ(w, 5);
        EXPECT_EQ(h, 4);
        EXPECT_EQ(pwPngPalette(path.c_str(), nullptr), 0) << "no PLTE";
    }
}

TEST_F(Png, TheQueriesGiveTheSizeAndThePlte) {
    PW_NEED_PILLOW();
    const std::string path = pillowFile("p4.png");
    int16_t w = 0, h = 0;
    EXPECT_EQ(pwPngSize(path.c_str(), &w, &h), PW_OK);
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 11);
    ColorTriple colors[256];
    ASSERT_EQ(pwPngPalette(path.c_str(), colors), 16);
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(colors[i], (ColorTriple{uint8_t((i * 37) % 256), uint8_t((i * 37 + 91) % 256),
                                          uint8_t((i * 37 + 182) % 256)}))
            << i;
    EXPECT_EQ(pwPngSize(env.folder.file("missing.png").c_str(), &w, &h), PW_CANNOT_OPEN);
    EXPECT_EQ(pwPngPalette(env.folder.file("missing.png").c_str(), colors), PW_CANNOT_OPEN);
    openBuffer(8, 8);
    EXPECT_EQ(pwShowPng(env.folder.file("missing.png").c_str(), 0), PW_SHOW_CANNOT_OPEN);
}

// Each broken file is refused by the size query and the display alike, with libpng's
// reason; the hostile sizes end without a large allocation.
TEST_F(Png, BrokenFilesAreRefusedWithTheLibrarysReason) {
    PW_NEED_PILLOW();
    const Bytes good = pwtest::readBytes(pillowFile("p8.png"));
    Bytes badCrc = good;
    badCrc[kIhdrCrcAt] ^= 1;
    struct Case {
        const char* name;
        Bytes file;
        int16_t size, show;  // results of pwPngSize and pwShowPng
        const char* reason;  // found in libpng's reason
    } cases[] = {
        {"cut in the header", Bytes(good.begin(), good.begin() + 20), PW_NOT_THIS_FORMAT, PW_SHOW_NOT_THIS_FORMAT,
         "ends early"},
        {"cut in the pixels", Bytes(good.begin(), good.end() - 40), PW_OK, PW_SHOW_NOT_THIS_FORMAT, "ends early"},
        {"not a PNG", Bytes(100, 'x'), PW_NOT_THIS_FORMAT, PW_SHOW_NOT_THIS_FORMAT, "Not a PNG"},
        {"IHDR with a bad CRC", badCrc, PW_NOT_THIS_FORMAT, PW_SHOW_NOT_THIS_FORMAT, "CRC"},
        {"wider than 65535", withWidth(good, 70000), PW_NOT_THIS_FORMAT, PW_SHOW_NOT_THIS_FORMAT, "width"},
        {"65535 wide with the pixels of 37", withWidth(good, 65535), PW_OK, PW_SHOW_NOT_THIS_FORMAT, ""},
    };
    openBuffer(16, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = env.folder.file("broken.png");
        pwtest::writeBytes(path, c.file);
        int16_t w = 0, h = 0;
        EXPECT_EQ(pwPngSize(path.c_str(), &w, &h), c.size) << pwPngError();
        EXPECT_EQ(pwShowPng(path.c_str(), 0), c.show);
        EXPECT_NE(std::string(pwPngError()), "");
        EXPECT_NE(std::string(pwPngError()).find(c.reason), std::string::npos) << "the reason: " << pwPngError();
    }
    EXPECT_EQ(pwState.file, HFILE_ERROR);
}

// As the BMP display does with the same picture: 8-bit colours reduced (or kept) into
// entries 10 to 245, 4-bit ones loaded from entry 10; the palette left alone when asked.
TEST_F(Png, ColoursGoWhereTheBmpDisplayPutsThem) {
    for (uint16_t values : {16, 250}) {
        openBuffer(40, 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) setPixel(x, y, uint8_t((values == 16 ? 10 : 0) + (x + 40 * y) % values));
        PwColorTable table{};
        table.first = values == 16 ? 10 : 0;
        table.count = values;
        const std::vector<ColorTriple> colors = pwtest::distinctColors(256);
        std::copy(colors.begin(), colors.begin() + values, table.colors);
        const std::string png = env.folder.file("same.png"), bmp = env.folder.file("same.bmp");
        ASSERT_EQ(pwMakePng(0, 39, 0, 19, &table, png.c_str()), PW_OK);
        ASSERT_EQ(pwMakeBmpExact(0, 39, 0, 19, &table, bmp.c_str()), PW_OK);
        for (uint16_t flags : {uint16_t{0}, PW_NO_REDUCTION, PW_KEEP_PALETTE}) {
            SCOPED_TRACE(testing::Message() << values << " colours, flags " << flags);
            openBuffer(40, 20);
            pwBufferColors();
            ASSERT_EQ(pwShowBmp(bmp.c_str(), flags), PW_OK);
            const std::vector<uint8_t> bmpPixels = shownIndices(40, 20);
            std::vector<uint32_t> bmpPalette;
            for (int i = 0; i < 256; ++i) bmpPalette.push_back(pwtest::paletteColor(uint8_t(i)));
            openBuffer(40, 20);
            pwBufferColors();
            ASSERT_EQ(pwShowPng(png.c_str(), flags), PW_OK);
            EXPECT_EQ(shownIndices(40, 20), bmpPixels);
            for (int i = 0; i < 256; ++i) ASSERT_EQ(pwtest::paletteColor(uint8_t(i)), bmpPalette[size_t(i)]) << i;
        }
    }
}

TEST_F(Png, ShowsFromTheIoBuffer) {
    PW_NEED_PILLOW();
    const Bytes file = pwtest::readBytes(pillowFile("p4.png"));
    ASSERT_LE(file.size(), pwState.ioSize);
    showOwn(pillowFile("p4.png"), 37, 11);
    const std::vector<uint8_t> fromFile = shownIndices(37, 11);
    openBuffer(37, 11);
    std::memset(pwState.ioBuffer, 0, pwState.ioSize);
    std::memcpy(pwState.ioBuffer, file.data(), file.size());
    ASSERT_EQ(pwShowPng(nullptr, PW_FROM_MEMORY | PW_NO_REDUCTION), PW_OK) << pwPngError();
    EXPECT_EQ(shownIndices(37, 11), fromFile);
}

// The process may write no file longer than 4000 bytes; the picture's file is longer.
TEST_F(Png, AFailedWriteKeepsTheEarlierFileAndLeavesNoTemporaryFile) {
    openBuffer(200, 200);
    uint32_t seed = 1;
    for (uint32_t i = 0; i < pwState.pixelCount; ++i) pwState.bits[i] = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    PwColorTable table{};
    table.count = 256;
    const std::string path = env.folder.file("out.png");
    const Bytes earlier(6000, 'e');
    pwtest::writeBytes(path, earlier);
    {
        pwtest::FileSizeLimit limit(4000);
        EXPECT_EQ(pwMakePng(0, 199, 0, 199, &table, path.c_str()), PW_MAKE_FAILED);
    }
    EXPECT_EQ(pwtest::readBytes(path), earlier);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(env.folder.path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
    EXPECT_EQ(pwMakePng(0, 199, 0, 199, &table, path.c_str()), PW_OK);
    EXPECT_GT(pwtest::readBytes(path).size(), 4000u);
}

}  // namespace
