// SPDX-License-Identifier: MIT
// Palette files: what pwtool palette writes is read back by readers not its own (Pillow's
// GIMP reader; JASC and Adobe readers written here from the forms' descriptions), the
// swatch pixel by pixel; every form goes back in through convert --palette with the same
// colours; a picture's colours not in a palette take their nearest entry; bad palette
// files are refused with their line and nothing is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/bmp_fixture.h"
#include "support/bmp_pillow.h"
#include "support/flic_writer.h"
#include "support/headless_env.h"
#include "support/test_names.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;
using pwtest::pwtool;
using pwtest::ToolRun;
using Colors = std::vector<ColorTriple>;

// A 16 x 16 8-bit BMP whose table is colors, pixel (x, y) showing entry (16y + x) % n.
std::string indexedBmp(const pwtest::TempFolder& tmp, const std::string& name, const Colors& colors) {
    pwtest::BmpFixture f;
    f.width = f.height = 16;
    f.colors = colors;
    f.colorsUsed = static_cast<uint32_t>(colors.size());
    // The 256 pixels are enough to show every entry of a table of up to 256 colours at least once.
    // With 200 colours, pixels 200 to 255 wrap round to entries 0 to 55. An empty table would
    // divide by zero, so colors must hold at least one entry.
    f.pixels = pwtest::indices(16, 16, [&](int x, int y) { return (y * 16 + x) % static_cast<int>(colors.size()); });
    const std::string path = tmp.file(name);
    pwtest::writeBytes(path, f.bytes());
    return path;
}

// A 24-bit BMP of one row of these colours.
std::string trueColourBmp(const pwtest::TempFolder& tmp, const std::string& name, const Colors& row) {
    pwtest::BmpFixture f;
    f.width = static_cast<int32_t>(row.size());
    f.height = 1;
    f.bitsPerPixel = 24;
    // A 24-bit BMP stores each pixel as blue, green, red, the reverse of the triple's order. With
    // a single row, it makes no difference whether rows run upwards or downwards.
    for (const ColorTriple& c : row) f.stored.insert(f.stored.end(), {c.blue, c.green, c.red});
    // BMP rows are padded to a multiple of four bytes. Ten pixels take 30 bytes, and (30 + 3) & ~3
    // gives 32, so two zero bytes are added; a row that is already a multiple of four stays as it
    // is.
    f.stored.resize((f.stored.size() + 3) & ~size_t{3}, 0);
    const std::string path = tmp.file(name);
    pwtest::writeBytes(path, f.bytes());
    return path;
}

// A JASC palette read as its description gives it: "JASC-PAL", "0100", the count, then
// "R G B" lines, every line ended by CR LF and nothing after the last entry. Empty (and
// a failed check) when the bytes break it.
Colors readJascForm(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> lines;
    std::string text(bytes.begin(), bytes.end());
    // Each turn needs a CR LF ahead of it, so a last line without one fails. After the final CR
    // LF, at equals text.size() and the loop ends without adding an empty line; an extra blank
    // line at the end would be added, and would break the count below.
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF at byte " << at;
            return {};
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    if (lines.size() < 3 || lines[0] != "JASC-PAL" || lines[1] != "0100") {
        ADD_FAILURE() << "no JASC-PAL and 0100 lines";
        return {};
    }
    const size_t count = std::stoul(lines[2]);
    // Three header lines come before the entries, so a palette of 16 must have exactly 19 lines.
    // This check does not stop the function, and the lines that are there are still parsed for the
    // caller's comparison.
    EXPECT_EQ(lines.size(), 3 + count) << "lines after the count";
    Colors colors;
    for (size_t k = 3; k < lines.size(); ++k) {
        std::istringstream line(lines[k]);
        // A channel that is missing keeps its -1 and fails the range check: "12 34" sets r and g,
        // then the stream is at its end and b is never touched. The string takes whatever follows
        // the third number, so a fourth value is caught as well.
        int r = -1, g = -1, b = -1;
        std::string more;
        line >> r >> g >> b >> more;
        EXPECT_TRUE(r >= 0 && r < 256 && g >= 0 && g < 256 && b >= 0 && b < 256 && more.empty()) << lines[k];
        colors.push_back({static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
    }
    return colors;
}

// An Adobe colour table read as its description gives it: 256 RGB entries in 768 bytes,
// or 772 with the count used and the transparent entry (0xFFFF: none) big-endian.
struct ActForm {
    Colors colors;
    // The length of the whole file, which lets a caller tell the short form from the one with a
    // count; the colours alone cannot show which was written.
    size_t size = 0;
    // -1 stands both for a stored 0xFFFF and for the short form, which has no such field.
    int transparent = -1;
};
// Starts from the short form's meaning, 256 entries and nothing transparent, and lets the four
// bytes after the table override it when they are there. Any other length fails the running test
// and returns no colours.
ActForm readActForm(const std::vector<uint8_t>& bytes) {
    ActForm act{{}, bytes.size(), -1};
    if (bytes.size() != 768 && bytes.size() != 772) {
        ADD_FAILURE() << bytes.size() << " bytes";
        return act;
    }
    size_t count = 256;
    if (bytes.size() == 772) {
        // The high byte comes first, so bytes 0 and 16 give 16, and 1 and 0 give 256.
        count = size_t{bytes[768]} << 8 | bytes[769];
        const int transparent = bytes[770] << 8 | bytes[771];
        act.transparent = transparent == 0xFFFF ? -1 : transparent;
    }
    // The second bound keeps the reads inside the 768-byte table even if the stored count is
    // larger than 256.
    for (size_t k = 0; k < count && k < 256; ++k) act.colors.push_back({bytes[3 * k], bytes[3 * k + 1], bytes[3 * k + 2]});
    return act;
}

// Pillow's GIMP palette reader: the 768 bytes of the palette it gives.
std::vector<uint8_t> pillowGimpPalette(const std::string& path, const fs::path& scratch) {
    // The script is in single quotes so that the shell leaves its double quotes alone, and the
    // path travels as an argument rather than as part of the Python text. The palette comes back
    // as hex, because raw bytes on Python's text output would be encoded.
    const ToolRun r = pwtest::runShell(
        "/usr/bin/python3 -c 'import sys\nfrom PIL.GimpPaletteFile import GimpPaletteFile\n"
        "p, _ = GimpPaletteFile(open(sys.argv[1], \"rb\")).getpalette()\nsys.stdout.write(p.hex())' " +
            pwtest::shellQuoted(path),
        scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> bytes;
    // Two hex digits make one byte, so a full palette of 768 bytes arrives as 1536 characters. An
    // odd digit at the end would be dropped, and the caller checks the size.
    for (size_t at = 0; at + 1 < r.out.size(); at += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(r.out.substr(at, 2), nullptr, 16)));
    return bytes;
}

// The parameter is the number of entries in the picture's colour table.
class PaletteSizes : public ::testing::TestWithParam<int> {};

TEST_P(PaletteSizes, TheJascAndAdobeFormsReadBackByTheirDescriptionsAsThePicturesTable) {
    pwtest::TempFolder tmp;
    const Colors colors = pwtest::distinctColors(GetParam());
    const std::string in = indexedBmp(tmp, "in.bmp", colors);
    // The same command writes both forms; only the ending of the output's name differs.
    for (const char* out : {"p.pal", "p.act"}) {
        const ToolRun r = pwtool({"palette", in, tmp.file(out)}, tmp.path());
        ASSERT_EQ(r.status, 0) << out << ": " << r.err;
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(readJascForm(pwtest::readBytes(tmp.file("p.pal"))), colors);
    const ActForm act = readActForm(pwtest::readBytes(tmp.file("p.act")));
    EXPECT_EQ(act.colors, colors);
    // Only the 256-entry table can do without a count. The other sizes must use 772 bytes, or a
    // reader would take the unused slots for colours.
    EXPECT_EQ(act.size, colors.size() == 256 ? 768u : 772u) << "the short form holds 256 entries, no count";
    EXPECT_EQ(act.transparent, -1);
}

TEST_P(PaletteSizes, TheSwatchShowsEachEntryAsASquareAndEntryZeroPastTheLast) {
    PW_NEED_PILLOW();
    pwtest::TempFolder tmp;
    const Colors colors = pwtest::distinctColors(GetParam());
    const ToolRun r = pwtool({"palette", indexedBmp(tmp, "in.bmp", colors), tmp.file("s.png")}, tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const pwtest::PillowPicture swatch = pwtest::pillowDecode({tmp.file("s.png")})[0];
    ASSERT_TRUE(swatch.ok);
    // The swatch is 16 squares by 16, each 16 pixels wide and high, and keeps this size however
    // few entries there are.
    ASSERT_EQ(swatch.width, 256);
    ASSERT_EQ(swatch.height, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Integer division finds the square: pixel (40, 20) is in column 2 of row 1, which is
            // entry 18. A table of 16 has no entry 18, so the pixel must show entry 0, while a
            // table of 200 shows its own colour there.
            const size_t entry = size_t(y / 16) * 16 + size_t(x / 16);
            const ColorTriple c = colors[entry < colors.size() ? entry : 0];
            // ASSERT rather than EXPECT, so that a wrong swatch stops at its first bad pixel
            // instead of reporting up to 65536 of them.
            ASSERT_EQ(swatch.at(x, y), uint32_t{c.red} << 16 | c.green << 8 | c.blue) << "at " << x << ", " << y;
        }
}

// 16 fills exactly one row of the swatch, 200 ends halfway through its thirteenth row, and 256
// leaves no square over and is the one size written as the short Adobe form.
INSTANTIATE_TEST_SUITE_P(Entries, PaletteSizes, ::testing::Values(2, 16, 200, 256),
                         [](const ::testing::TestParamInfo<int>& p) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and each must be unique within the suite.
                             return "Entries" + std::to_string(p.param);
                         });

// Pillow 9.4's GIMP reader keeps an entry at the slot of its line as counted from the
// one after "GIMP Palette" (Name:, Columns: and "#" take slots 0 to 2, which stay as
// its grey default), and reads 256 such lines.
TEST(PwtoolPalette, PillowsGimpReaderReadsTheGplEntriesAfterItsThreeHeaderLines) {
    PW_NEED_PILLOW();
    pwtest::TempFolder tmp;
    // 253 entries and the three header lines make 256, so this is the largest palette that this
    // reader returns whole; 16 leaves slots past the last entry to check as well.
    for (int n : {16, 253}) {
        const Colors colors = pwtest::distinctColors(n);
        // Appended, not "literal" + string: GCC 12 at -O3 warns of the latter falsely.
        std::string name = "p";
        name += std::to_string(n) + ".gpl";
        const std::string out = tmp.file(name);
        const ToolRun r = pwtool({"palette", indexedBmp(tmp, "in.bmp", colors), out}, tmp.path());
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<uint8_t> read = pillowGimpPalette(out, tmp.path());
        ASSERT_EQ(read.size(), 768u) << n;
        for (size_t slot = 0; slot < 256; ++slot) {
            // The first test must come before the subtraction, since slot is unsigned and slot - 3
            // would wrap round for slots 0 to 2. With 16 colours, slots 3 to 18 hold entries 0 to
            // 15 and the others stay grey.
            const bool entry = slot >= 3 && slot - 3 < colors.size();
            const ColorTriple want = entry ? colors[slot - 3] : ColorTriple{uint8_t(slot), uint8_t(slot), uint8_t(slot)};
            EXPECT_EQ((ColorTriple{read[3 * slot], read[3 * slot + 1], read[3 * slot + 2]}), want)
                << n << " entries, slot " << slot;
        }
        const std::vector<uint8_t> bytes = pwtest::readBytes(out);
        // The palette's name is the input's file name without its folder and ending: in.bmp gives
        // "in". The header has to be exactly these lines, because one more would move every entry
        // to a later slot in the check above.
        const std::string head = "GIMP Palette\nName: in\nColumns: 16\n#\n";
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()).substr(0, head.size()), head) << n;
    }
}

// Each form, and a picture's own colours, back in through --palette.
class PaletteRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(PaletteRoundTrip, WrittenThenMappedOntoGivesThePicturesPixelsAndTheSameColours) {
    PW_NEED_PILLOW();
    pwtest::TempFolder tmp;
    Colors colors = pwtest::distinctColors(40);
    colors[7] = colors[3];  // a table may hold a colour twice: its first entry is taken
    const std::string in = indexedBmp(tmp, "in.bmp", colors);
    const std::string form = tmp.file(std::string("p.") + GetParam());
    if (std::string(GetParam()) != "bmp") {
        const ToolRun r = pwtool({"palette", in, form}, tmp.path());
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // For "bmp" no palette file is written: the picture is given as its own palette, which tests
    // that --palette also takes the table of an indexed picture.
    const std::string palette = std::string(GetParam()) == "bmp" ? in : form;
    const ToolRun mapped = pwtool({"convert", in, tmp.file("out.bmp"), "--palette", palette}, tmp.path());
    ASSERT_EQ(mapped.status, 0) << mapped.err;
    EXPECT_EQ(mapped.err, "") << "every colour is in the palette";
    const auto pictures = pwtest::pillowDecode({in, tmp.file("out.bmp")});
    ASSERT_TRUE(pictures[0].ok && pictures[1].ok);
    // The comparison is of colours, not of indices. Pixels of entry 7 may come back as entry 3,
    // which has the same colour, and the pictures must still match.
    EXPECT_EQ(pictures[1].rgb, pictures[0].rgb);
    ASSERT_EQ(pwtool({"palette", tmp.file("out.bmp"), tmp.file("back.act")}, tmp.path()).status, 0);
    // The output must carry the whole palette in its own order, the repeated colour at entry 7
    // included. For the swatch this also means that its squares past entry 39 must not come back
    // as further entries.
    EXPECT_EQ(readActForm(pwtest::readBytes(tmp.file("back.act"))).colors, colors);
}

INSTANTIATE_TEST_SUITE_P(Forms, PaletteRoundTrip, ::testing::Values("pal", "gpl", "act", "png", "bmp"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             // The picture's own table is not a form that the palette command
                             // wrote in this test, so it gets a name that says so.
                             return std::string(p.param) == "bmp" ? std::string("APicturesOwnColours")
                                                                      : std::string("Form") + p.param;
                         });

TEST(PwtoolPalette, ColoursNotInThePaletteTakeTheirNearestEntryTheFirstOfEqualsAndAreCounted) {
    PW_NEED_PILLOW();
    pwtest::TempFolder tmp;
    // The text tries the looser side of the format: no Columns line, a blank line between entries,
    // a space in place of a tab, and a colour that is listed twice. The blank line must not count
    // as an entry, so white is entry 4.
    pwtest::writeBytes(tmp.file("p.gpl"), [] {
        const std::string t = "GIMP Palette\nName: four\n#\n0 0 0\tblack\n200 0 0\tred\n0 0 200\tblue\n200 0 0\tred again\n"
                              "\n255 255 255 white\n";
        return std::vector<uint8_t>(t.begin(), t.end());
    }());
    struct Case {
        ColorTriple in, out;
    };
    // By squared distance (150, 0, 150) is 25000 from both red and blue, so the earlier entry,
    // red, must win. (101, 0, 99) is 19602 from red, 20002 from black and 20402 from blue, which a
    // coarse measure could get wrong. The last case repeats the fourth, to test how colours are
    // counted.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},          {{200, 0, 0}, {200, 0, 0}},      {{255, 255, 255}, {255, 255, 255}},
        {{190, 10, 5}, {200, 0, 0}},     {{150, 0, 150}, {200, 0, 0}},    {{90, 0, 110}, {0, 0, 200}},
        {{60, 60, 60}, {0, 0, 0}},       {{160, 160, 160}, {255, 255, 255}}, {{101, 0, 99}, {200, 0, 0}},
        {{190, 10, 5}, {200, 0, 0}},
    };
    Colors row;
    for (const Case& c : cases) row.push_back(c.in);
    const ToolRun r = pwtool({"convert", trueColourBmp(tmp, "in.bmp", row), tmp.file("out.png"), "--palette",
                              tmp.file("p.gpl")},
                             tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // Seven of the ten pixels are not in the palette, but (190, 10, 5) is there twice, so the
    // message must count six different colours.
    EXPECT_EQ(r.err, "pwtool: " + tmp.file("in.bmp") + ": 6 colours not in the palette, each given its nearest entry.\n");
    const pwtest::PillowPicture out = pwtest::pillowDecode({tmp.file("out.png")})[0];
    ASSERT_TRUE(out.ok);
    ASSERT_EQ(out.width, static_cast<int>(std::size(cases)));
    for (size_t k = 0; k < std::size(cases); ++k) {
        const ColorTriple want = cases[k].out;
        EXPECT_EQ(out.at(static_cast<int>(k), 0), uint32_t{want.red} << 16 | want.green << 8 | want.blue)
            << "pixel " << k << " of " << int(cases[k].in.red) << " " << int(cases[k].in.green) << " "
            << int(cases[k].in.blue);
    }
    ASSERT_EQ(pwtool({"palette", tmp.file("out.png"), tmp.file("back.pal")}, tmp.path()).status, 0);
    // The picture keeps all five entries in the file's order, even the second red, which adds no
    // colour of its own.
    EXPECT_EQ(readJascForm(pwtest::readBytes(tmp.file("back.pal"))),
              (Colors{{0, 0, 0}, {200, 0, 0}, {0, 0, 200}, {200, 0, 0}, {255, 255, 255}}));
}

TEST(PwtoolPalette, AFlicsFrameGivesThePaletteInForceAtThatFrame) {
    namespace flic = pwtest::flic;
    pwtest::TempFolder tmp;
    flic::Bytes first;
    // Red rises and green falls with the index, so that no two entries are alike and a shifted
    // table would show.
    for (int k = 0; k < 256; ++k) first.insert(first.end(), {uint8_t(k), uint8_t(255 - k), 7});
    // Chunk type 4 carries colours and 15 a run-length picture. The second frame has colours only:
    // its packet skips one entry and then sets one, so entry 1 changes and the other 255 must
    // carry over from the first frame.
    const flic::Bytes bytes = flic::file(
        flic::header(flic::kFlc, 2, 8, 4, 50),
        {flic::frame({flic::chunk(4, flic::colors({{0, first}})), flic::chunk(15, flic::solidByteRun(8, 4, 1))}),
         flic::frame({flic::chunk(4, flic::colors({{1, {10, 20, 30}}}))})});
    flic::save(tmp.file("in.flc"), bytes);
    Colors want;
    for (int k = 0; k < 256; ++k) want.push_back({uint8_t(k), uint8_t(255 - k), 7});
    for (const char* frame : {"1", "2"}) {
        const ToolRun r = pwtool({"palette", "--frame", frame, tmp.file("in.flc"), tmp.file("p.act")}, tmp.path());
        ASSERT_EQ(r.status, 0) << r.err;
        // want is kept between the turns, as the palette is between frames, so frame 1 has to be
        // checked before this change is made.
        if (frame[0] == '2') want[1] = {10, 20, 30};
        EXPECT_EQ(readActForm(pwtest::readBytes(tmp.file("p.act"))).colors, want) << "frame " << frame;
    }
    const ToolRun past = pwtool({"palette", "--frame", "3", tmp.file("in.flc"), tmp.file("q.act")}, tmp.path());
    EXPECT_EQ(past.status, 1);
    EXPECT_EQ(past.err, "pwtool: " + tmp.file("in.flc") + ": --frame 3 is past the last frame; the file has 2 frames.\n");
    EXPECT_FALSE(fs::exists(tmp.file("q.act")));
}

// A bad palette file: named, with the line (or byte) at fault; nothing written.
struct BadPalette {
    const char* name;
    // The ending decides which reader the file meets, so it must fit the form that the bytes
    // imitate.
    const char* file;
    // A std::string rather than a C string, because the Adobe tables contain zero bytes, which
    // would end a C string early.
    std::string bytes;
    // The message after the file's name and without its final full stop, which the test adds.
    const char* why;
};

std::string gimpOf(int entries) {
    std::string t = "GIMP Palette\nName: many\nColumns: 16\n#\n";
    for (int k = 0; k < entries; ++k) t += std::to_string(k % 256) + " 0 0\tentry\n";
    return t;
}

// Builds the long form, with both numbers stored high byte first: 300 becomes bytes 1 and 44. The
// casts to char matter, since they append single bytes.
std::string actOf(uint16_t count, uint16_t transparent) {
    std::string t(768, '\1');
    return t + char(count >> 8) + char(count & 255) + char(transparent >> 8) + char(transparent & 255);
}

const BadPalette kBadPalettes[] = {
    {"jasc count past 256", "p.pal", "JASC-PAL\r\n0100\r\n300\r\n0 0 0\r\n", "line 3: 300 entries; a palette holds at most 256"},
    {"jasc count of none", "p.pal", "JASC-PAL\r\n0100\r\n0\r\n", "line 3: the palette holds no entries"},
    {"jasc count not a number", "p.pal", "JASC-PAL\r\n0100\r\n1x\r\n0 0 0\r\n", "line 3: \"1x\" is not a count of entries"},
    {"jasc two channels", "p.pal", "JASC-PAL\r\n0100\r\n2\r\n0 0 0\r\n12 34\r\n",
     "line 5: \"12 34\" is not an entry of red, green and blue, each 0 to 255"},
    {"jasc channel past 255", "p.pal", "JASC-PAL\r\n0100\r\n1\r\n0 256 0\r\n",
     "line 4: \"0 256 0\" is not an entry of red, green and blue, each 0 to 255"},
    {"jasc four values", "p.pal", "JASC-PAL\r\n0100\r\n1\r\n1 2 3 4\r\n", "line 4: \"1 2 3 4\" has more than R G B"},
    {"jasc ends early", "p.pal", "JASC-PAL\r\n0100\r\n3\r\n0 0 0\r\n1 1 1\r\n", "line 6: the file ends after 2 of its 3 entries"},
    {"jasc entry past its count", "p.pal", "JASC-PAL\r\n0100\r\n1\r\n0 0 0\r\n1 1 1\r\n",
     "line 5: an entry past the 1 that line 3 counts"},
    {"jasc first line", "p.pal", "RIFF....PAL data", "line 1: not a JASC palette (no JASC-PAL line)"},
    {"jasc version", "p.pal", "JASC-PAL\n0200\n1\n0 0 0\n", "line 2: the version is not 0100"},
    {"gimp 257 entries", "p.gpl", gimpOf(257), "line 261: a 257th entry; a palette holds at most 256"},
    {"gimp letter in an entry", "p.gpl", "GIMP Palette\n#\n12 x 3\tname\n",
     "line 3: \"12 x 3\tname\" is not an entry of red, green and blue, each 0 to 255"},
    {"gimp negative channel", "p.gpl", "GIMP Palette\n-1 0 0\n",
     "line 2: \"-1 0 0\" is not an entry of red, green and blue, each 0 to 255"},
    {"gimp no entries", "p.gpl", "GIMP Palette\nName: none\n#\n", "line 3: the palette holds no entries"},
    {"gimp first line", "p.gpl", "0 0 0\n", "line 1: not a GIMP palette (no \"GIMP Palette\" line)"},
    {"gimp empty file", "p.gpl", "", "line 1: not a GIMP palette (no \"GIMP Palette\" line)"},
    {"act size", "p.act", std::string(500, '\0'), "is 500 bytes long; an .act palette is 768 or 772"},
    {"act count past 256", "p.act", actOf(300, 0xFFFF), "byte 768: 300 entries; a palette holds at most 256"},
    {"act count of none", "p.act", actOf(0, 0xFFFF), "byte 768: the palette holds no entries"},
    {"act transparent past the count", "p.act", actOf(16, 16), "byte 770: the transparent entry 16 is past the 16 entries"},
};

class PaletteRefused : public ::testing::TestWithParam<BadPalette> {};

TEST_P(PaletteRefused, NamingTheFileAndTheLineAndWritesNothing) {
    const BadPalette& c = GetParam();
    pwtest::TempFolder tmp;
    const std::string palette = tmp.file(c.file);
    pwtest::writeBytes(palette, std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
    // The picture itself is sound, so that the refusal can only come from the palette.
    const std::string in = indexedBmp(tmp, "in.bmp", pwtest::distinctColors(4));
    const ToolRun r = pwtool({"convert", in, tmp.file("out.png"), "--palette", palette}, tmp.path());
    EXPECT_EQ(r.status, 1);
    // The whole of standard error is compared, so a second message or a usage hint would fail the
    // test too.
    EXPECT_EQ(r.err, "pwtool: " + palette + ": " + c.why + ".\n");
    EXPECT_FALSE(fs::exists(tmp.file("out.png")));
}

INSTANTIATE_TEST_SUITE_P(Files, PaletteRefused, ::testing::ValuesIn(kBadPalettes), pwtest::NameField{});

// Command lines that cannot be done: exit 2 (usage, an output's name among them) or 1 (a
// file that cannot be read), no file.
TEST(PwtoolPalette, RefusesOptionsThatDoNotApplyAndNamesItDoesNotWrite) {
    pwtest::TempFolder tmp;
    const std::string in = indexedBmp(tmp, "in.bmp", pwtest::distinctColors(4));
    // A good palette is made first, so that the cases below are refused for their options or names
    // and not for the palette file.
    ASSERT_EQ(pwtool({"palette", in, tmp.file("p.gpl")}, tmp.path()).status, 0);
    const std::string p = tmp.file("p.gpl"), out = tmp.file("out.png");
    struct Case {
        std::vector<std::string> args;
        int status;
        // Only the start of the message is compared; the rest may be worded differently without
        // breaking the test.
        std::string errStart;
    };
    // Status 1 is for the two cases where the command line is well formed but a file lets it down:
    // a palette that does not exist, and a frame past the end of a picture that has one.
    const Case cases[] = {
        {{"convert", in, out, "--palette", p, "--fit"}, 2, "pwtool: --palette maps onto its own colours"},
        {{"convert", in, out, "--palette", p, "--colors", "16"}, 2, "pwtool: --palette maps onto its own colours"},
        {{"convert", in, out, "--palette", p, "--dither"}, 2, "pwtool: --palette maps onto its own colours"},
        {{"convert", in, "--palette", p, "-o", tmp.file("")}, 2, "pwtool: --palette goes with one IN and OUT"},
        {{"convert", in, "-", "--palette", p, "--format", "png"}, 2, "pwtool: --palette writes a file"},
        {{"convert", in, tmp.file("out.flc"), "--palette", p}, 2, "pwtool: " + tmp.file("out.flc") + ": the name must"},
        {{"convert", in, out, "--palette", tmp.file("none.gpl")}, 1, "pwtool: " + tmp.file("none.gpl") + ": "},
        {{"palette", in, tmp.file("out.txt")}, 2, "pwtool: " + tmp.file("out.txt") + ": the name must end in .pal"},
        {{"palette", in, "-"}, 2, "pwtool: palette writes a file, not standard output"},
        {{"palette", in, out, "--colors", "16"}, 2, "pwtool: palette does not take --colors"},
        {{"palette", in, tmp.file("p2.gpl"), "--frame", "2"}, 1,
         "pwtool: " + in + ": --frame 2 is past the last frame; the file has 1 frame."},
    };
    for (const Case& c : cases) {
        const ToolRun r = pwtool(c.args, tmp.path());
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        EXPECT_EQ(r.status, c.status) << line << r.err;
        EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart) << line;
    }
    // These are the outputs the refused commands named. p.gpl is not among them, as it was written
    // on purpose above.
    for (const char* left : {"out.png", "out.flc", "out.txt", "p2.gpl"}) EXPECT_FALSE(fs::exists(tmp.file(left))) << left;
}

}  // namespace
