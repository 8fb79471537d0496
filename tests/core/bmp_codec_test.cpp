// SPDX-License-Identifier: MIT
// The core's BMP reader and writer through the C interface: every corpus file decodes
// to the kit's own indices or to Pillow's colours, or is refused with its code; small
// files made here hold the edges (refusals, cut-off data, runs, masks); the writer's
// files are byte for byte the kit's exact writer's, and read back as they were written.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "bmp_kit_reference.h"
#include "core_helpers.h"
#include "support/bmp_pillow.h"

namespace {

using namespace coretest;
namespace fs = std::filesystem;

fs::path bmpDir() { return corpusDir() / "bmp"; }

// GTEST_SKIP returns from the function it stands in, so this has to be a macro: a helper function
// would only end itself and the test would run on without its files. The do/while shell makes it
// one statement, to be closed with a semicolon.
#define NEED_BMP_CORPUS()                                                                    \
    do {                                                                                     \
        if (!fs::is_directory(bmpDir())) GTEST_SKIP() << "no BMP corpus at " << bmpDir();     \
    } while (0)

// Narrows the whole corpus down to the files below bmpDir(). A file elsewhere has a relative path
// that starts by climbing out, as in ../other/x.bmp, and its first component ".." drops it.
std::vector<fs::path> bmpFiles() {
    std::vector<fs::path> files;
    for (const fs::path& file : corpusFiles())
        if (fs::relative(file, bmpDir()).begin()->string() != "..") files.push_back(file);
    return files;
}

// The name is relative to the BMP folder, as in "g/pal1.bmp". The keys of kRefused have the same
// form, so the lookups depend on it.
std::string nameOf(const fs::path& file) { return fs::relative(file, bmpDir()).string(); }

// What a reader made of one input: the header's and the picture's results, the reason,
// and the picture (a partial one too).
struct Decoded {
    // The results start as PW_OK, so a field that a helper never sets reads as a success; decode()
    // sets after only when the picture itself came through.
    pw_result header = PW_OK;
    pw_result result = PW_OK;
    pw_result after = PW_OK;  // the call after the picture
    pw_info info{};
    std::string error;
    Frame frame;
    bool hasFrame = false;
};

// Runs one reader through the full sequence: header, picture, error text, then one more call to
// see how the input ends. The Decoded it returns is used after the image and the reader are gone.
Decoded decode(pw_reader* reader) {
    Decoded d;
    d.header = pw_reader_info(reader, &d.info);
    pw_image* image = nullptr;
    d.result = pw_reader_next(reader, &image, nullptr);
    // The image gets its owner at once, before anything else can leave the function. From here on
    // the raw pointer is only borrowed.
    Image owner(image);
    // The text is taken before the further call below, so that it belongs to the picture's result.
    d.error = pw_reader_error(reader);
    // The pointer is tested rather than the result, because cut-off data gives an error code and a
    // partial picture together.
    if (image) {
        d.frame = frameOf(image, 0);
        d.hasFrame = true;
    }
    // Only a success is followed by another call. These files hold one picture, so the corpus test
    // expects PW_END from it; noneOwner releases a second picture should one come.
    if (d.result == PW_OK) {
        pw_image* none = nullptr;
        d.after = pw_reader_next(reader, &none, nullptr);
        Image noneOwner(none);
    }
    return d;
}

// The reader lives and dies inside this call, so a caller may pass a temporary vector: it lasts
// until the full expression ends. Without limits the reader keeps its defaults, which the test of
// a 60000 x 60000 picture relies on.
Decoded decodeBytes(const std::vector<uint8_t>& bytes, const pw_limits* limits = nullptr) {
    Reader reader = readerOverMemory(bytes);
    if (limits) {
        EXPECT_EQ(pw_reader_set_limits(reader.get(), limits), PW_OK);
    }
    return decode(reader.get());
}

// The corpus files that are not decoded whole, and what they give. Every other file
// decodes to its picture.
const std::map<std::string, pw_result> kRefused = {
    {"b/badbitcount.bmp", PW_ERROR_CORRUPT},  // a depth of 30000 bits
    {"b/badwidth.bmp", PW_ERROR_CORRUPT},     // a width of -127
    {"b/reallybig.bmp", PW_ERROR_LIMIT},      // 3000000 x 2000000 pixels
    {"b/shortfile.bmp", PW_ERROR_TRUNCATED},  // cut inside the 14th row
    {"misc/l2rgb_read.bmp", PW_ERROR_LIMIT},  // a width of 3158064
    {"q/pal2.bmp", PW_ERROR_UNSUPPORTED},     // 2 bits a pixel, which the kit refuses too
    {"q/rgb24jpeg.bmp", PW_ERROR_UNSUPPORTED},
    {"q/rgb24png.bmp", PW_ERROR_UNSUPPORTED},
};

TEST(CoreBmpCorpus, EveryFileDecodesOrIsRefusedWithItsCodeAndAReason) {
    NEED_BMP_CORPUS();
    const std::vector<fs::path> files = bmpFiles();
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(nameOf(file));
        const Decoded d = decodeBytes(readBytes(file));
        // A file missing from the table is expected to decode. A new corpus file that is rightly
        // refused therefore needs its entry in kRefused, or this test fails.
        const auto refused = kRefused.find(nameOf(file));
        const pw_result expected = refused == kRefused.end() ? PW_OK : refused->second;
        EXPECT_EQ(d.result, expected) << d.error;
        if (expected == PW_OK) {
            EXPECT_EQ(d.after, PW_END);
            EXPECT_EQ(d.info.format, PW_FORMAT_BMP);
        } else {
            // rfind with position 0 can match only at the start, so this asks whether the reason
            // begins with "BMP: ".
            EXPECT_EQ(d.error.rfind("BMP: ", 0), 0u) << d.error;
        }
        // Only cut-off data leaves a picture behind.
        EXPECT_EQ(d.hasFrame, expected == PW_OK || expected == PW_ERROR_TRUNCATED);
    }
}

// Indexed files give the kit's own values (less the entry its index 0 lies at) and its
// table; true-colour files the colours the kit decodes before it fits them into the
// palette, and Pillow's where Pillow reads the file.
TEST(CoreBmpCorpus, GoodFilesGiveTheKitsIndicesAndPillowsColours) {
    NEED_BMP_CORPUS();
    PW_NEED_PILLOW();
    std::vector<fs::path> good;
    for (const fs::path& file : bmpFiles())
        if (!kRefused.count(nameOf(file))) good.push_back(file);
    // good, paths and pillow run in the same order, so one index i means the same file in all
    // three. Pillow is asked once for the whole list rather than once for each file.
    std::vector<std::string> paths;
    for (const fs::path& file : good) paths.push_back(file.string());
    const std::vector<pwtest::PillowPicture> pillow = pwtest::pillowDecode(paths);
    KitBmpSession kit;
    for (size_t i = 0; i < good.size(); ++i) {
        SCOPED_TRACE(nameOf(good[i]));
        const Decoded d = decodeBytes(readBytes(good[i]));
        // A failed ASSERT leaves the whole test, not just this turn of the loop, so the files
        // after it go unchecked in that run.
        ASSERT_EQ(d.result, PW_OK) << d.error;
        if (d.frame.kind == PW_PIXELS_INDEXED) {
            const KitBmpPicture shown = kit.show(paths[i]);
            ASSERT_EQ(shown.shown, 0);
            ASSERT_TRUE(shown.hasTable);
            std::vector<uint8_t> own;
            // The kit's values are shifted by the entry at which its index 0 lies. With first at
            // 10, a shown value of 13 is the file's index 3.
            for (uint8_t v : shown.values) own.push_back(static_cast<uint8_t>(v - shown.first));
            EXPECT_EQ(d.frame.pixels, own);
            // The kit's table may be longer than the file's palette, so the sizes are not compared
            // for equality. The check also keeps the loop below from reading past the end of
            // shown.colors.
            ASSERT_LE(d.frame.palette.size(), shown.colors.size());
            EXPECT_EQ(d.info.colors, d.frame.palette.size());
            for (size_t k = 0; k < d.frame.palette.size(); ++k) {
                const pw_color c = d.frame.palette[k];
                // The extra parentheses are needed: the preprocessor does not see braces as
                // grouping and would take the commas inside them for further macro arguments.
                EXPECT_EQ((KitBmpColor{c.red, c.green, c.blue}), shown.colors[k]) << "entry " << k;
            }
        } else {
            const KitBmpFullColor full = kit.fullColor(paths[i]);
            ASSERT_TRUE(full.ok);
            EXPECT_EQ(d.frame.pixels, full.rgb);
            // Pillow does not read every variant. Where it fails, the kit's full colours above are
            // the only reference.
            if (pillow[i].ok) {
                EXPECT_EQ(d.frame.pixels, pillow[i].rgb);
            }
        }
    }
}

// pal8offs.bmp has room for 277 entries before its pixels and counts 252; the OS/2
// short form of pal8os2sp.bmp has 3-byte entries and room for 252; a count of 0 or
// above the depth's reach is the whole reach.
TEST(CoreBmpCorpus, HeadersGiveTheFilesDepthAndTableSize) {
    NEED_BMP_CORPUS();
    // A true-colour file is expected to report 0 colours, even rgb24pal.bmp. For an indexed file
    // the number is the size of the table after the rules above, not the raw count in the header.
    const struct {
        const char* name;
        uint32_t bits, colors, width, height;
        pw_pixels pixels;
    } cases[] = {
        {"g/pal1.bmp", 1, 2, 127, 64, PW_PIXELS_INDEXED},      {"q/pal1p1.bmp", 1, 1, 127, 64, PW_PIXELS_INDEXED},
        {"g/pal4.bmp", 4, 12, 127, 64, PW_PIXELS_INDEXED},     {"g/pal8.bmp", 8, 252, 127, 64, PW_PIXELS_INDEXED},
        {"g/pal8-0.bmp", 8, 256, 127, 64, PW_PIXELS_INDEXED},  {"q/pal8offs.bmp", 8, 252, 127, 64, PW_PIXELS_INDEXED},
        {"q/pal8os2sp.bmp", 8, 252, 127, 64, PW_PIXELS_INDEXED},
        {"q/pal8oversizepal.bmp", 8, 256, 127, 64, PW_PIXELS_INDEXED},
        {"g/pal8topdown.bmp", 8, 252, 127, 64, PW_PIXELS_INDEXED},
        {"g/pal8nonsquare.bmp", 8, 252, 127, 32, PW_PIXELS_INDEXED},
        {"g/rgb16-565.bmp", 16, 0, 127, 64, PW_PIXELS_RGB},    {"g/rgb24pal.bmp", 24, 0, 127, 64, PW_PIXELS_RGB},
        {"q/rgba32abf.bmp", 32, 0, 127, 64, PW_PIXELS_RGB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reader reader = readerOverPath((bmpDir() / c.name).string());
        pw_info info{};
        // Only the header is asked for here; no picture is requested from this reader.
        ASSERT_EQ(pw_reader_info(reader.get(), &info), PW_OK) << pw_reader_error(reader.get());
        EXPECT_EQ(info.bits_per_pixel, c.bits);
        EXPECT_EQ(info.colors, c.colors);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.pixels, c.pixels);
        EXPECT_EQ(info.frames, 1u);
    }
}

// shortfile.bmp is the first 273 bytes of pal1.bmp: 13 whole rows of 16 bytes and 3
// bytes of the 14th after the 62 bytes of headers.
TEST(CoreBmpCorpus, ACutOffFileKeepsTheRowsItHolds) {
    NEED_BMP_CORPUS();
    const Decoded cut = decodeBytes(readBytes(bmpDir() / "b/shortfile.bmp"));
    const Decoded whole = decodeBytes(readBytes(bmpDir() / "g/pal1.bmp"));
    ASSERT_EQ(cut.result, PW_ERROR_TRUNCATED);
    ASSERT_EQ(whole.result, PW_OK);
    EXPECT_EQ(cut.error, "BMP: the pixel data ends after 13 of 64 rows");
    // Frames are stored top row first while the file starts with the bottom row, so the 13 rows
    // that were read are the last 13 * 127 = 1651 of the 8128 pixels.
    const size_t w = 127, kept = 13 * w;
    const std::vector<uint8_t>& c = cut.frame.pixels;
    const std::vector<uint8_t>& p = whole.frame.pixels;
    ASSERT_EQ(c.size(), p.size());
    EXPECT_TRUE(std::equal(c.end() - kept, c.end(), p.end() - kept));
    // Of the 14th row from the bottom, the 24 pixels of its 3 bytes; nothing above it.
    const size_t partial = c.size() - kept - w;
    // The 14th row from the bottom starts at 8128 - 1651 - 127 = 6350, which is row 50 from the
    // top. At 1 bit a pixel, its 3 bytes hold 24 pixels.
    EXPECT_TRUE(std::equal(c.begin() + partial, c.begin() + partial + 24, p.begin() + partial));
    EXPECT_TRUE(std::all_of(c.begin(), c.begin() + partial, [](uint8_t v) { return v == 0; }));
    // The colour table lies before the pixel data, so the cut leaves it whole.
    EXPECT_EQ(cut.frame.palette, whole.frame.palette);
}

TEST(CoreBmpCorpus, MemoryInputGivesWhatPathInputGives) {
    NEED_BMP_CORPUS();
    for (const fs::path& file : bmpFiles()) {
        SCOPED_TRACE(nameOf(file));
        Reader fromPath = readerOverPath(file.string());
        const Decoded a = decode(fromPath.get());
        const Decoded b = decodeBytes(readBytes(file));
        EXPECT_EQ(a.header, b.header);
        EXPECT_EQ(a.result, b.result);
        EXPECT_EQ(a.error, b.error);
        // One comparison covers every field of the header's description. Both structures start out
        // zeroed by the initialiser in Decoded, so a field that the reader leaves alone is equal
        // too.
        EXPECT_EQ(std::memcmp(&a.info, &b.info, sizeof a.info), 0);
        EXPECT_EQ(a.hasFrame, b.hasFrame);
        EXPECT_TRUE(a.frame == b.frame);
    }
}

// --- small files made here ---------------------------------------------------------

void put16(std::vector<uint8_t>& out, uint32_t v) {
    // BMP fields are stored low byte first. Bits above the 16th are dropped, so a width of -4 in a
    // 12-byte header would become 0xFFFC.
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    // The low half goes first: 0x12345678 is stored as 78 56 34 12.
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A BMP file of the fields a test bends; the pixel data as stored.
struct Fixture {
    // The size decides which fields bytes() writes: 12 is the OS/2 short form, 40 the common
    // header, 64 the long OS/2 one and 124 V5. Odd sizes such as 8 are allowed, to make broken
    // files.
    uint32_t headerSize = 40;
    int32_t width = 4;
    // A negative height marks a picture stored top row first; a positive one is stored bottom row
    // first.
    int32_t height = 2;
    uint16_t bits = 8;
    uint32_t compression = 0;
    // 0 stands for all the colours of the depth. The tables in these tests are often shorter than
    // that, and the reader is then expected to give just the entries that fit before the pixel
    // data, such as 200 at 8 bits.
    uint32_t colorsUsed = 0;
    std::vector<pw_color> table;
    std::vector<uint32_t> masks;  // in the header from byte 40 when it is long enough, else after it
    // Nothing is added when the file is built: a test that wants rows padded to 4 bytes writes the
    // padding itself, and may leave it out on purpose.
    std::vector<uint8_t> data;
    int32_t offsetShift = 0;  // moves the pixel data offset off where the data lies

    // Lays the file out as file header, information header, masks when they stand outside it,
    // colour table and pixel data. The fields are written as given, without any check, so that a
    // test can make them contradict each other.
    std::vector<uint8_t> bytes() const {
        const uint32_t entry = headerSize == 12 ? 3 : 4;
        // Three masks of 4 bytes from byte 40 end at 52, so a header of that size or more has room
        // for them.
        const bool masksInside = headerSize >= 52;
        // Where the pixels really lie. A 40-byte header with 4 table entries gives 14 + 40 + 16 =
        // 70; with three masks and no table it gives 14 + 40 + 12 = 66.
        const uint32_t start = 14 + headerSize + (masksInside ? 0 : 4 * uint32_t(masks.size())) +
                               entry * uint32_t(table.size());
        std::vector<uint8_t> out = {'B', 'M'};
        put32(out, start + uint32_t(data.size()));
        put32(out, 0);
        // The sum is unsigned and wraps, so a negative shift moves the offset back: 70 with a
        // shift of -30 is stored as 40. Only the field moves, never the data.
        put32(out, start + uint32_t(offsetShift));
        std::vector<uint8_t> info;
        put32(info, headerSize);
        // The short form has 16-bit sizes; every longer header has 32-bit ones.
        if (headerSize == 12) {
            put16(info, uint32_t(width));
            put16(info, uint32_t(height));
        } else {
            put32(info, uint32_t(width));
            put32(info, uint32_t(height));
        }
        // The number of planes, which is 1 in a BMP file.
        put16(info, 1);
        put16(info, bits);
        if (headerSize >= 20) put32(info, compression);
        // Fills the fields between the compression and the colour count with zeros, so that
        // colorsUsed lands at byte 32. A shorter header also grows to 32 bytes here and is cut
        // back below.
        info.resize(std::max<size_t>(info.size(), 32));
        if (headerSize >= 36) put32(info, colorsUsed);
        // Brings the header to exactly the size it claims: 40 adds 4 zero bytes after the colour
        // count, 124 adds a zeroed tail, and 12 or 8 cuts off what does not belong.
        info.resize(headerSize);
        // The masks overwrite bytes that the resize has already made, so they must fit into
        // headerSize. The four of the V5 test take bytes 40 to 55.
        if (masksInside)
            for (size_t k = 0; k < masks.size(); ++k)
                for (int b = 0; b < 4; ++b) info[40 + 4 * k + b] = uint8_t(masks[k] >> (8 * b));
        out.insert(out.end(), info.begin(), info.end());
        if (!masksInside)
            for (uint32_t m : masks) put32(out, m);
        // Entries are stored blue, green, red. The fourth byte, which the 3-byte entries of the
        // short form lack, is 0.
        for (const pw_color& c : table) {
            out.insert(out.end(), {c.blue, c.green, c.red});
            if (entry == 4) out.push_back(0);
        }
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }
};

// Entry k is the grey (k, k, k), so a table that is shifted or cut shows at once which entry
// stands where. The entries are distinct up to n = 256.
std::vector<pw_color> greys(uint32_t n) {
    std::vector<pw_color> colors;
    for (uint32_t k = 0; k < n; ++k) colors.push_back({uint8_t(k), uint8_t(k), uint8_t(k)});
    return colors;
}

TEST(CoreBmpReader, RefusesBadHeadersWithTheirCodeAndReason) {
    struct Case {
        const char* what;
        Fixture file;
        pw_result code;
        const char* reason;  // a part of it
    };
    Fixture base;
    // With the default 4 x 2 pixels at 8 bits, the 8 bytes are two rows that need no padding. The
    // base file is therefore sound, and each case below bends it where it says.
    base.table = greys(4);
    base.data.assign(8, 0);
    // Works on a copy, so no case sees the changes of another.
    auto with = [&base](auto change) {
        Fixture f = base;
        change(f);
        return f;
    };
    auto masked = [&with](uint16_t bits, std::vector<uint32_t> masks) {
        return with([&](Fixture& f) { f.bits = bits, f.compression = 3, f.masks = masks; });
    };
    // Some of the numbers: an offset of 70 - 30 = 40 lies inside the 54 bytes of headers; 0xF0F0
    // has a gap between its set bits; 0xF800 and 0x0FE0 share the bit 0x0800; 0x1F800 sets bit 16,
    // which a 16-bit pixel does not have.
    const Case cases[] = {
        {"a JPEG stream", with([](Fixture& f) { f.bits = 0, f.compression = 4, f.table.clear(); }),
         PW_ERROR_UNSUPPORTED, "JPEG"},
        {"a PNG stream", with([](Fixture& f) { f.bits = 0, f.compression = 5, f.table.clear(); }),
         PW_ERROR_UNSUPPORTED, "PNG"},
        {"an unknown compression", with([](Fixture& f) { f.compression = 9; }), PW_ERROR_UNSUPPORTED,
         "compression 9"},
        {"OS/2 Huffman", with([](Fixture& f) { f.headerSize = 64, f.bits = 1, f.compression = 3; }),
         PW_ERROR_UNSUPPORTED, "compression 3"},
        {"2 bits", with([](Fixture& f) { f.bits = 2; }), PW_ERROR_UNSUPPORTED, "2 bits"},
        {"3 bits", with([](Fixture& f) { f.bits = 3; }), PW_ERROR_CORRUPT, "depth of 3"},
        {"RLE8 at 4 bits", with([](Fixture& f) { f.bits = 4, f.compression = 1; }), PW_ERROR_CORRUPT,
         "compression 1 does not go with 4"},
        {"bitfields at 8 bits", with([](Fixture& f) { f.compression = 3; }), PW_ERROR_CORRUPT, "compression 3"},
        {"a width of 0", with([](Fixture& f) { f.width = 0; }), PW_ERROR_CORRUPT, "width of 0"},
        {"a negative width", with([](Fixture& f) { f.width = -4; }), PW_ERROR_CORRUPT, "width of -4"},
        {"a height of 0", with([](Fixture& f) { f.height = 0; }), PW_ERROR_CORRUPT, "height of 0"},
        {"an 8-byte header", with([](Fixture& f) { f.headerSize = 8; }), PW_ERROR_CORRUPT,
         "information header of 8 bytes"},
        {"data inside the headers", with([](Fixture& f) { f.offsetShift = -30; }), PW_ERROR_CORRUPT,
         "lies inside the headers"},
        {"a mask of two runs", masked(16, {0xF0F0, 0x0F00, 0x000F}), PW_ERROR_UNSUPPORTED, "one run of bits"},
        {"overlapping masks", masked(16, {0xF800, 0x0FE0, 0x001F}), PW_ERROR_CORRUPT, "overlaps"},
        {"a mask past the pixel", masked(16, {0x1F800, 0x07E0, 0x001F}), PW_ERROR_CORRUPT, "leaves the pixel"},
        {"a red mask of 0", masked(32, {0, 0xFF00, 0xFF}), PW_ERROR_CORRUPT, "red mask is 0"},
        {"over the default size limit", with([](Fixture& f) { f.width = 60000, f.height = 60000; }), PW_ERROR_LIMIT,
         "60000 x 60000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = decodeBytes(c.file.bytes());
        // The refusal has to come with the header already, and asking for the picture afterwards
        // must give the same code and no image.
        EXPECT_EQ(d.header, c.code);
        EXPECT_EQ(d.result, c.code);
        EXPECT_NE(d.error.find(c.reason), std::string::npos) << d.error;
        EXPECT_EQ(d.error.rfind("BMP: ", 0), 0u) << d.error;
        EXPECT_FALSE(d.hasFrame);
    }
}

TEST(CoreBmpReader, RefusesFilesThatEndInsideTheirHeaders) {
    Fixture f;
    f.table = greys(16);
    f.data.assign(8, 0);
    // The parts end at 14, 54 and 54 + 16 * 4 = 118 bytes. The cuts at 10, 30 and 74 fall inside
    // each of them in turn, the last one after 5 of the 16 entries.
    const std::vector<uint8_t> whole = f.bytes();
    const struct {
        size_t keep;
        const char* reason;
    } cases[] = {{10, "file header"}, {30, "information header"}, {54 + 20, "colour table"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keep);
        const Decoded d = decodeBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + long(c.keep)));
        EXPECT_EQ(d.result, PW_ERROR_TRUNCATED);
        EXPECT_NE(d.error.find(c.reason), std::string::npos) << d.error;
    }
    // These 10 bytes are also too short for a file header, yet the wrong second letter decides:
    // the answer is a foreign format, not a truncated BMP.
    EXPECT_EQ(decodeBytes({'B', 'X', 0, 0, 0, 0, 0, 0, 0, 0}).result, PW_ERROR_FORMAT);
}

TEST(CoreBmpReader, HoldsTheReadersLimitsBeforeAnyPixel) {
    Fixture f;
    f.width = 8, f.height = 8;
    f.table = greys(2);
    f.data.assign(64, 1);
    // Every limit but the height stays 0. The same file passes further down with only max_height
    // raised, so a limit of 0 does not refuse a picture.
    pw_limits limits{};
    limits.max_height = 7;
    const Decoded refused = decodeBytes(f.bytes(), &limits);
    EXPECT_EQ(refused.header, PW_ERROR_LIMIT);
    EXPECT_NE(refused.error.find("8 x 8"), std::string::npos) << refused.error;
    // The limit itself is still allowed: 8 rows pass under a max_height of 8.
    limits.max_height = 8;
    EXPECT_EQ(decodeBytes(f.bytes(), &limits).result, PW_OK);
}

TEST(CoreBmpReader, GivesTheFilesOwnIndicesAndPaletteAtEveryDepth) {
    struct Case {
        const char* what;
        Fixture file;
        std::vector<uint8_t> pixels;  // top row first
    };
    Fixture eight;
    eight.width = 3, eight.height = 2, eight.table = greys(200);
    // Each row is 3 pixels and one padding byte. The first stored row, 1 2 3, is the bottom one
    // and so comes last in the expected pixels, except in the top-down copy.
    eight.data = {1, 2, 3, 0, 4, 5, 199, 0};  // the bottom row first
    Fixture topDown = eight;
    topDown.height = -2;
    Fixture four;
    four.width = 3, four.height = 1, four.bits = 4, four.table = greys(16);
    // The high half of a byte is the left pixel: 0xAB 0xC0 gives 10, 11 and 12, and the low half
    // of 0xC0 is past the width.
    four.data = {0xAB, 0xC0, 0, 0};
    Fixture one;
    one.width = 10, one.height = 1, one.bits = 1, one.table = greys(2);
    // The highest bit is the leftmost pixel: 0xA5 gives 1 0 1 0 0 1 0 1, and the top two bits of
    // 0x40 give the last 0 1.
    one.data = {0xA5, 0x40, 0, 0};
    Fixture os2 = eight;
    os2.headerSize = 12;
    const Case cases[] = {
        {"8 bits bottom-up", eight, {4, 5, 199, 1, 2, 3}},
        {"8 bits top-down", topDown, {1, 2, 3, 4, 5, 199}},
        {"4 bits", four, {10, 11, 12}},
        {"1 bit", one, {1, 0, 1, 0, 0, 1, 0, 1, 0, 1}},
        {"OS/2 short form", os2, {4, 5, 199, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = decodeBytes(c.file.bytes());
        ASSERT_EQ(d.result, PW_OK) << d.error;
        EXPECT_EQ(d.frame.kind, PW_PIXELS_INDEXED);
        EXPECT_EQ(d.frame.pixels, c.pixels);
        // The palette must have exactly the entries stored in the file, 200 in the first case,
        // although the colour count in the header is 0.
        EXPECT_EQ(d.frame.palette, c.file.table);
        EXPECT_EQ(d.info.bits_per_pixel, c.file.bits);
    }
}

TEST(CoreBmpReader, WidensEachChannelToEightBits) {
    struct Case {
        const char* what;
        Fixture file;
        std::vector<uint8_t> rgb;
    };
    Fixture f565;
    f565.width = 4, f565.height = 1, f565.bits = 16, f565.compression = 3, f565.masks = {0xF800, 0x07E0, 0x001F};
    // The pixels are the words 0xF800, 0x0020, 0x001F and 0x0841, low byte first. A full 5-bit
    // channel widens to 255, green 1 of 63 to 4, and red 1 of 31 to 8; in the last word green is 2
    // of 63, which also gives 8.
    f565.data = {0x00, 0xF8, 0x20, 0x00, 0x1F, 0x00, 0x41, 0x08};
    Fixture f555 = f565;
    f555.compression = 0, f555.masks.clear();
    // Without masks a 16-bit pixel is 5-5-5: 0x7FFF is white, and 0x0421 has 1 of 31 in each
    // channel, which widens to 8.
    f555.width = 2, f555.data = {0xFF, 0x7F, 0x21, 0x04};
    Fixture wide;  // 10 bits a channel: the top 8 kept
    wide.width = 1, wide.height = 1, wide.bits = 32, wide.compression = 3;
    wide.masks = {0x3FF00000, 0x000FFC00, 0x000003FF};
    // The top 8 of 10 bits are the value shifted right by 2: 0x2AA gives 0xAA, 0x155 gives 0x55
    // and 0x3FF gives 0xFF.
    const uint32_t pixel = (0x2AAu << 20) | (0x155u << 10) | 0x3FFu;
    wide.data = {uint8_t(pixel), uint8_t(pixel >> 8), uint8_t(pixel >> 16), uint8_t(pixel >> 24)};
    Fixture v5 = wide;  // masks inside a V5 header, alpha mask too
    // The fourth mask covers the two top bits, which the colour masks leave free. The expected
    // picture is the same RGB as without it.
    v5.headerSize = 124, v5.masks.push_back(0xC0000000);
    Fixture bgr;
    // Each pixel is stored blue, green, red, and each 3-byte row has one byte of padding. The top
    // row is the second one stored, so the result is 6 5 4 and then 3 2 1.
    bgr.width = 1, bgr.height = 2, bgr.bits = 24, bgr.data = {1, 2, 3, 0, 4, 5, 6, 0};
    const Case cases[] = {
        {"5-6-5", f565, {255, 0, 0, 0, 4, 0, 0, 0, 255, 8, 8, 8}},
        {"5-5-5 by default", f555, {255, 255, 255, 8, 8, 8}},
        {"10-10-10", wide, {0xAA, 0x55, 0xFF}},
        {"10-10-10 in a V5 header", v5, {0xAA, 0x55, 0xFF}},
        {"24 bits", bgr, {6, 5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = decodeBytes(c.file.bytes());
        ASSERT_EQ(d.result, PW_OK) << d.error;
        EXPECT_EQ(d.frame.kind, PW_PIXELS_RGB);
        EXPECT_EQ(d.frame.pixels, c.rgb);
        EXPECT_EQ(d.info.colors, 0u);
    }
}

// Rows 0, 1, 2 of the stored data are the picture's bottom, middle and top rows.
TEST(CoreBmpReader, RunLengthDataFollowsRunsEscapesAndClipsAtTheEdges) {
    struct Case {
        const char* what;
        uint16_t bits;
        std::vector<uint8_t> data;
        std::vector<uint8_t> pixels;  // 4 x 3, top row first
    };
    // A count of 0 is an escape: 0 ends the line, 1 ends the bitmap, 2 moves right and up by the
    // next two bytes, and 3 or more copies that many pixels, padded to an even number of bytes. In
    // the first case two 7s and the copied 1 2 3 make five pixels, so the 3 is clipped. The delta
    // past the top drops the 4 that follows, and data that ends there without an end mark still
    // counts as whole.
    const Case cases[] = {
        {"RLE8 runs and an absolute run", 8, {2, 7, 0, 3, 1, 2, 3, 0, 0, 0, 1, 9, 0, 1},
         {0, 0, 0, 0, 9, 0, 0, 0, 7, 7, 1, 2}},
        {"RLE8 end of line, delta, end of bitmap", 8, {1, 5, 0, 0, 0, 2, 2, 1, 1, 6, 0, 1},
         {0, 0, 6, 0, 0, 0, 0, 0, 5, 0, 0, 0}},
        {"RLE8 runs past the right edge", 8, {6, 4, 0, 0, 0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 1, 6, 0, 1},
         {6, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4, 4}},
        {"RLE8 delta past the top", 8, {1, 3, 0, 2, 0, 9, 1, 4}, {0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0}},
        {"RLE4 alternating runs and an absolute run", 4, {3, 0x12, 0, 0, 0, 3, 0x45, 0x60, 0, 1},
         {0, 0, 0, 0, 4, 5, 6, 0, 1, 2, 1, 0}},
        {"RLE4 runs past the right edge", 4, {9, 0xAB, 0, 0, 0, 6, 0x12, 0x34, 0x56, 0, 0, 1},
         {0, 0, 0, 0, 1, 2, 3, 4, 10, 11, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // Compression 1 is RLE8 and 2 is RLE4; each goes only with its own depth.
        f.width = 4, f.height = 3, f.bits = c.bits, f.compression = c.bits == 8 ? 1 : 2;
        f.table = greys(c.bits == 8 ? 10 : 16);
        f.data = c.data;
        const Decoded d = decodeBytes(f.bytes());
        ASSERT_EQ(d.result, PW_OK) << d.error;
        EXPECT_EQ(d.frame.pixels, c.pixels);
    }
}

TEST(CoreBmpReader, DataThatEndsEarlyKeepsWhatWasDecoded) {
    struct Case {
        const char* what;
        uint32_t compression;
        std::vector<uint8_t> data;
        std::vector<uint8_t> pixels;  // 4 x 3, top row first
        const char* reason;
    };
    // Pixels not reached stay 0. The row in an RLE reason counts from the top of the picture,
    // starting at 0: the delta breaks off in the first stored row, the bottom one, and is reported
    // at row 2 of 3. A run whose count has come but not its value draws nothing.
    const Case cases[] = {
        {"rows", 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 0, 0, 0, 5, 6, 7, 8, 1, 2, 3, 4},
         "BMP: the pixel data ends after 2 of 3 rows"},
        {"an absolute run", 1, {2, 7, 0, 0, 0, 4, 1, 2}, {0, 0, 0, 0, 1, 2, 0, 0, 7, 7, 0, 0},
         "BMP: RLE8 data ends inside an absolute run at row 1"},
        {"a run", 1, {2, 7, 0, 0, 3}, {0, 0, 0, 0, 0, 0, 0, 0, 7, 7, 0, 0}, "BMP: RLE8 data ends early at row 1"},
        {"a delta", 1, {2, 7, 0, 2, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 7, 7, 0, 0},
         "BMP: RLE8 data ends inside a delta at row 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.width = 4, f.height = 3, f.compression = c.compression, f.table = greys(10), f.data = c.data;
        const Decoded d = decodeBytes(f.bytes());
        EXPECT_EQ(d.result, PW_ERROR_TRUNCATED);
        EXPECT_EQ(d.error, c.reason);
        // frameOf has run only when an image came, so the pixels may be compared only after this
        // check.
        ASSERT_TRUE(d.hasFrame);
        EXPECT_EQ(d.frame.pixels, c.pixels);
    }
    // The last row's padding may be left out; its pixels may not.
    Fixture unpadded;
    // Two rows of 3 pixels, with the padding byte present after the first and missing after the
    // second.
    unpadded.width = 3, unpadded.height = 2, unpadded.table = greys(10), unpadded.data = {1, 2, 3, 0, 4, 5, 6};
    const Decoded d = decodeBytes(unpadded.bytes());
    EXPECT_EQ(d.result, PW_OK) << d.error;
    EXPECT_EQ(d.frame.pixels, (std::vector<uint8_t>{4, 5, 6, 1, 2, 3}));
}

// Bytes handed over a few at a time, so that rows straddle every refill.
struct Pieces {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

int64_t readPieces(void* user, void* buffer, size_t size) {
    auto* p = static_cast<Pieces*>(user);
    // Gives at most 997 bytes a call, a size that matches neither the 304-byte nor the 152-byte
    // rows below. At the end of the bytes n is 0, which tells the reader that the input is over.
    const size_t n = std::min({size, p->bytes->size() - p->at, size_t{997}});
    std::memcpy(buffer, p->bytes->data() + p->at, n);
    p->at += n;
    return static_cast<int64_t>(n);
}

// Decodes into a caller's image of the file's size that holds 0xAB everywhere before.
Decoded decodeIntoUsedImage(pw_reader* reader, uint32_t width, uint32_t height) {
    Decoded d;
    d.header = pw_reader_info(reader, &d.info);
    pw_image* image = nullptr;
    EXPECT_EQ(pw_image_create(&image, PW_PIXELS_INDEXED, width, height), PW_OK);
    // The owner is set before the read, and the frame is taken from the same pointer afterwards.
    // Both rely on the reader filling the caller's image, not replacing it.
    Image owner(image);
    // Stride times height covers any bytes between the rows as well.
    std::memset(pw_image_pixels(image), 0xAB, pw_image_stride(image) * height);
    d.result = pw_reader_next(reader, &image, nullptr);
    d.error = pw_reader_error(reader);
    d.frame = frameOf(image, 0);
    return d;
}

// Rows of 301 pixels (3 bytes of padding each) over more than one block of a file,
// cut in the first rows, inside a padding, at a row's end, past the first block, and
// with only the last row's padding missing.
TEST(CoreBmpReader, RowsCutAnywhereGiveTheSamePictureFromEveryInput) {
    const uint32_t width = 301, height = 400, padded = 304;
    struct Case {
        uint16_t bits;
        size_t dataBytes;  // of the stored rows kept
        uint32_t wholeRows;
        const char* reason;  // "" when the picture is whole
    };
    // At 4 bits, 301 pixels take 151 bytes, the last one half used, and one byte of padding makes
    // 152.
    const uint32_t padded4 = 152;
    // A row counts as whole once its pixels are there. 7 * 304 + 302 bytes end inside the 8th
    // row's padding, so 8 rows are whole, and a last row without its padding is no error at all.
    const Case cases[] = {
        {8, 5 * padded + 100, 5, "BMP: the pixel data ends after 5 of 400 rows"},
        {8, 7 * padded + width + 1, 8, "BMP: the pixel data ends after 8 of 400 rows"},
        {8, 9 * padded + width, 10, "BMP: the pixel data ends after 10 of 400 rows"},
        {8, 300 * padded + 17, 300, "BMP: the pixel data ends after 300 of 400 rows"},
        {8, 400 * padded - 3, 400, ""},
        {4, 250 * padded4 + 60, 250, "BMP: the pixel data ends after 250 of 400 rows"},
        {4, 400 * padded4 - 1, 400, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.dataBytes) + " bytes");
        const uint32_t row = c.bits == 8 ? padded : padded4;
        Fixture f;
        f.width = int32_t(width), f.height = int32_t(height), f.bits = c.bits, f.table = greys(c.bits == 8 ? 256 : 16);
        // The pattern runs on through the padding bytes, so padding taken for pixels would show up
        // in the picture. At 8 bits the values stay below 251, inside the table of 256.
        for (uint32_t k = 0; k < height * row; ++k) f.data.push_back(uint8_t((k * 7 + k / row) % (c.bits == 8 ? 251 : 256)));
        const std::vector<uint8_t> whole = f.bytes();
        // The uncut file gives the reference for the rows that survive each cut. It has to be
        // decoded before f.data is shortened.
        const Decoded full = decodeBytes(whole);
        ASSERT_EQ(full.result, PW_OK) << full.error;
        f.data.resize(c.dataBytes);
        const std::vector<uint8_t> cut = f.bytes();
        // The process number keeps test processes that run side by side from writing each other's
        // file.
        const fs::path path = fs::temp_directory_path() / ("pw-core-bmp-rows-" + std::to_string(::getpid()) + ".bmp");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(cut.data()), std::streamsize(cut.size()));
        Reader fromPath = readerOverPath(path.string());
        Reader fromMemory = readerOverMemory(cut);
        Reader fromPieces = newReader();
        Pieces pieces{&cut};
        pw_read_callbacks callbacks{readPieces, nullptr};
        ASSERT_EQ(pw_reader_set_callbacks(fromPieces.get(), &callbacks, &pieces), PW_OK);
        const Decoded decoded[] = {decodeIntoUsedImage(fromPath.get(), width, height),
                                   decodeIntoUsedImage(fromMemory.get(), width, height),
                                   decodeIntoUsedImage(fromPieces.get(), width, height)};
        fs::remove(path);
        // The rows kept are the whole file's, the partial one's pixels that came too;
        // every other pixel is 0, whatever the image held before.
        std::vector<uint8_t> expected(size_t{width} * height, 0);
        // What is left after the whole rows. Cut inside the 8th row's padding, the data has 2430
        // bytes and 8 full rows would take 2432; the comparison keeps that unsigned difference
        // from wrapping to a huge number.
        const size_t reached = size_t{c.wholeRows} * row, kept = c.dataBytes > reached ? c.dataBytes - reached : 0;
        // Bytes of the cut row turned into pixels: 100 bytes at 8 bits are 100 pixels, 60 bytes at
        // 4 bits are 120. When every row is whole there is no partial one.
        const size_t partial = c.wholeRows < height ? std::min<size_t>(width, kept * 8 / c.bits) : 0;
        for (uint32_t k = 0; k < c.wholeRows + (partial ? 1 : 0); ++k) {
            // k counts the stored rows from the bottom and y the picture's rows from the top, so k
            // = 0 is row 399.
            const size_t y = height - 1 - k, n = k < c.wholeRows ? width : partial;
            std::copy_n(full.frame.pixels.begin() + long(y * width), n, expected.begin() + long(y * width));
        }
        for (const Decoded& d : decoded) {
            // The place in the array names the input, so its order must stay path, memory,
            // callbacks.
            SCOPED_TRACE(&d - decoded == 0 ? "path" : &d - decoded == 1 ? "memory" : "callbacks");
            EXPECT_EQ(d.result, *c.reason ? PW_ERROR_TRUNCATED : PW_OK);
            EXPECT_EQ(d.error, c.reason);
            EXPECT_TRUE(d.frame.pixels == expected);
        }
    }
}

TEST(CoreBmpReader, RewindGivesThePictureAgain) {
    Fixture f;
    // The first stored row is a run of two 3s; the second has a single 1, and its other pixel
    // stays 0. Top row first, that gives 1 0 3 3.
    f.width = 2, f.height = 2, f.compression = 1, f.table = greys(4), f.data = {2, 3, 0, 0, 1, 1, 0, 1};
    const std::vector<uint8_t> bytes = f.bytes();
    Reader reader = readerOverMemory(bytes);
    const std::vector<Frame> first = decodeAll(reader.get());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].pixels, (std::vector<uint8_t>{1, 0, 3, 3}));
    // The rewind comes after the reader has been read through, so it has to bring back the picture
    // from that state as well.
    ASSERT_EQ(pw_reader_rewind(reader.get()), PW_OK);
    const std::vector<Frame> again = decodeAll(reader.get());
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(again[0] == first[0]);
}

// --- the writer ---------------------------------------------------------------------

Image makeImage(pw_pixels kind, uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels,
                const std::vector<pw_color>& palette) {
    pw_image* image = nullptr;
    EXPECT_EQ(pw_image_create(&image, kind, width, height), PW_OK);
    // The pixels passed in are packed without gaps, while the image's rows lie a stride apart, so
    // they are copied row by row.
    const size_t row = width * (kind == PW_PIXELS_RGB ? 3 : 1);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(pw_image_pixels(image) + y * pw_image_stride(image), pixels.data() + y * row, row);
    // An empty palette leaves the image without one. The refusal test uses this to make an indexed
    // picture that cannot be written.
    if (!palette.empty()) {
        EXPECT_EQ(pw_image_set_palette(image, palette.data(), uint32_t(palette.size())), PW_OK);
    }
    return Image(image);
}

// The bytes a memory writer makes of the image, or its failure.
pw_result writeBmp(const pw_image* image, std::vector<uint8_t>& bytes, std::string* error = nullptr) {
    pw_writer* made = nullptr;
    EXPECT_EQ(pw_writer_create(&made, PW_FORMAT_BMP), PW_OK);
    Writer writer(made);
    EXPECT_EQ(pw_writer_set_memory(writer.get()), PW_OK);
    pw_result result = pw_writer_add(writer.get(), image, 0);
    // Finishing is tried only after the picture was accepted, so the code of a refused picture is
    // not replaced by another.
    if (result == PW_OK) result = pw_writer_finish(writer.get());
    if (error) *error = pw_writer_error(writer.get());
    if (result != PW_OK) return result;
    const void* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(pw_writer_memory(writer.get(), &data, &size), PW_OK);
    // The memory is the writer's, so the bytes are copied out before the writer goes at the end of
    // this function.
    bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return PW_OK;
}

// The three channels run differently, so swapped channels would show: entry 1 is (37, 254, 14).
// Green alone keeps up to 256 entries distinct, although the other two wrap.
std::vector<pw_color> spreadColors(uint32_t n) {
    std::vector<pw_color> colors;
    for (uint32_t k = 0; k < n; ++k) colors.push_back({uint8_t(k * 37), uint8_t(255 - k), uint8_t(k * 11 + 3)});
    return colors;
}

TEST(CoreBmpWriter, WritesTheKitsExactWritersBytes) {
    struct Case {
        const char* what;
        uint32_t width, height, colors;
        uint8_t (*value)(uint32_t x, uint32_t y);
    };
    // Both the size of the palette and the indices in use are varied, since an index may lie past
    // the palette. x * y * 10 reaches 40 at the corner (2, 2), which 4 bits cannot hold, while
    // index 9 still fits them.
    const Case cases[] = {
        {"2 colours: 1 bit, an odd width", 13, 5, 2, [](uint32_t x, uint32_t y) { return uint8_t((x + y) & 1); }},
        {"a single colour", 1, 1, 1, [](uint32_t, uint32_t) { return uint8_t(0); }},
        {"12 colours: 4 bits", 9, 4, 12, [](uint32_t x, uint32_t y) { return uint8_t((x * y) % 12); }},
        {"16 colours: the whole 4-bit table", 4, 4, 16, [](uint32_t x, uint32_t y) { return uint8_t(x * 4 + y); }},
        {"3 colours with only 2 used: still 4 bits", 5, 5, 3, [](uint32_t x, uint32_t) { return uint8_t(x & 1); }},
        {"2 colours but index 9 used", 6, 2, 2, [](uint32_t x, uint32_t) { return uint8_t(x == 3 ? 9 : 1); }},
        {"2 colours but index 40 used", 3, 3, 2, [](uint32_t x, uint32_t y) { return uint8_t(x * y * 10); }},
        {"200 colours: 8 bits", 7, 3, 200, [](uint32_t x, uint32_t y) { return uint8_t((x * 31 + y * 7) % 200); }},
        {"256 colours", 17, 16, 256, [](uint32_t x, uint32_t y) { return uint8_t(x * 16 + y); }},
    };
    KitBmpSession kit;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> values;
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x) values.push_back(c.value(x, y));
        const std::vector<pw_color> palette = spreadColors(c.colors);
        std::vector<KitBmpColor> table;
        for (const pw_color& p : palette) table.push_back({p.red, p.green, p.blue});
        // The kit gets the same indices and the same colours as the core's image below, so a
        // difference can come only from the writing.
        const std::vector<uint8_t> expected = kit.makeExact(c.width, c.height, values, table);
        // Nothing from the kit means that there is no reference. Without this check, a refusal by
        // the kit would look like a mistake of the core's writer.
        ASSERT_FALSE(expected.empty()) << "the kit refused";
        const Image image = makeImage(PW_PIXELS_INDEXED, c.width, c.height, values, palette);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(writeBmp(image.get(), bytes), PW_OK);
        EXPECT_EQ(bytes, expected);
    }
}

TEST(CoreBmpWriter, WhatItWritesReadsBackExactly) {
    std::vector<uint8_t> rgb;
    for (uint32_t k = 0; k < 7 * 5 * 3; ++k) rgb.push_back(uint8_t(k * 29 + 5));
    std::vector<uint8_t> indices;
    // All 12 indices occur in the 33 pixels, so the picture needs 4 bits by its palette and by its
    // content.
    for (uint32_t k = 0; k < 11 * 3; ++k) indices.push_back(uint8_t(k % 12));
    struct Case {
        const char* what;
        Image image;
        uint32_t bits;
    } cases[] = {
        {"RGB as 24 bits", makeImage(PW_PIXELS_RGB, 7, 5, rgb, {}), 24},
        {"12 colours as 4 bits", makeImage(PW_PIXELS_INDEXED, 11, 3, indices, spreadColors(12)), 4},
        {"1 colour as 1 bit", makeImage(PW_PIXELS_INDEXED, 3, 2, std::vector<uint8_t>(6, 0), spreadColors(1)), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(writeBmp(c.image.get(), bytes), PW_OK);
        const Decoded d = decodeBytes(bytes);
        ASSERT_EQ(d.result, PW_OK) << d.error;
        EXPECT_EQ(d.info.bits_per_pixel, c.bits);
        // Kind, size, pixels and palette are compared in one step. decode() makes its frame with
        // the same second argument of 0, so that value cannot cause a difference.
        EXPECT_TRUE(d.frame == frameOf(c.image.get(), 0));
        // Rows padded with zeros: the 24-bit rows of 21 bytes take 3 more.
        if (c.bits == 24) {
            // The headers take 14 + 40 = 54 bytes and there is no colour table, so the file has 54
            // + 24 * 5 = 174 bytes.
            EXPECT_EQ(bytes.size(), 54u + 24u * 5u);
        }
    }
}

TEST(CoreBmpWriter, RefusesWhatABmpFileCannotHold) {
    std::string error;
    std::vector<uint8_t> bytes;
    const Image noPalette = makeImage(PW_PIXELS_INDEXED, 2, 2, {0, 1, 1, 0}, {});
    EXPECT_EQ(writeBmp(noPalette.get(), bytes, &error), PW_ERROR_COLORS);
    EXPECT_EQ(error, "BMP: an indexed picture needs a palette");

    // 40000 x 36000 RGB pixels take more than 4 GiB, past the file's 32-bit size field;
    // the memory is mapped, never touched, as the writer refuses before any row.
    const uint32_t width = 40000, height = 36000;
    // The cast comes first because 40000 * 3 * 36000 = 4320000000 does not fit 32 bits, whose
    // largest value is 4294967295.
    const size_t size = size_t{width} * 3 * height;
    // Read-only pages without reserved swap take address space but almost no memory, as long as
    // nobody reads them.
    void* pixels = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pixels, MAP_FAILED);
    pw_image* wrapped = nullptr;
    ASSERT_EQ(pw_image_wrap(&wrapped, PW_PIXELS_RGB, width, height, pixels, size_t{width} * 3), PW_OK);
    const Image huge(wrapped);
    EXPECT_EQ(writeBmp(huge.get(), bytes, &error), PW_ERROR_SIZE);
    EXPECT_NE(error.find("40000 x 36000"), std::string::npos) << error;
    // huge only borrows these pixels and lives on to the end of the test, so nothing may read them
    // after this.
    munmap(pixels, size);

    pw_writer* made = nullptr;
    ASSERT_EQ(pw_writer_create(&made, PW_FORMAT_BMP), PW_OK);
    Writer writer(made);
    ASSERT_EQ(pw_writer_set_memory(writer.get()), PW_OK);
    const Image one = makeImage(PW_PIXELS_INDEXED, 1, 1, {0}, spreadColors(1));
    EXPECT_EQ(pw_writer_add(writer.get(), one.get(), 0), PW_OK);
    // A BMP file holds one picture, so a second one is refused as a call at the wrong time, though
    // the same image was accepted just before.
    EXPECT_EQ(pw_writer_add(writer.get(), one.get(), 0), PW_ERROR_STATE);
}

}  // namespace
