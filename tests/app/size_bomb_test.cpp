// SPDX-License-Identifier: MIT
// Files of a few bytes that claim enormous pictures: the Open commands say the picture
// is too large instead of showing an empty window; below the limit a picture still opens.
#include <gtest/gtest.h>

#include "support/bmp_fixture.h"
#include "support/pcx_fixtures.h"
#include "support/program_env.h"
#include "support/test_names.h"

namespace {

struct Claim {
    // Also the caption expected on the message box, so its spelling matters: "flic" is in small
    // letters.
    const char* format;
    int width, height;
    bool tooLarge;
};

// Any format other than "BMP" and "PCX" is taken as a flic.
UINT openCommand(const Claim& c) {
    const std::string f = c.format;
    return f == "BMP" ? kCmdBmpOpen : f == "PCX" ? kCmdPcxOpen : kCmdFlicOpen;
}

// Relies on the order of the command numbers: Info is two after Open for BMP and PCX, and four
// after Open for a flic.
UINT infoCommand(const Claim& c) { return openCommand(c) + 2 + (openCommand(c) == kCmdFlicOpen ? 2 : 0); }

// Writes a small file whose header claims the given size. The name depends only on the format, so
// a second claim of the same format replaces the first file.
std::string writeClaim(const Claim& c, const pwtest::Headless& env) {
    if (std::string(c.format) == "flic") {
        // A header of an FLC file and no frames.
        std::vector<uint8_t> bytes(128, 0);
        bytes[0] = 128;
        bytes[4] = 0x12;
        bytes[5] = 0xAF;
        // Sizes are stored in 16 bits, low byte first: 40000 is 0x9C40, stored as 0x40, 0x9C. A
        // flic's side can therefore be 65535 at most.
        bytes[8] = static_cast<uint8_t>(c.width);
        bytes[9] = static_cast<uint8_t>(c.width >> 8);
        bytes[10] = static_cast<uint8_t>(c.height);
        bytes[11] = static_cast<uint8_t>(c.height >> 8);
        std::string path = env.folder.file("claim.flc");
        pwtest::writeBytes(path, bytes);
        return path;
    }
    if (std::string(c.format) == "BMP") {
        pwtest::BmpFixture f;
        f.width = c.width;
        f.height = c.height;
        f.colors = pwtest::distinctColors(256);
        std::vector<uint8_t> bytes = f.bytes();  // header and colours; no pixels follow
        std::string path = env.folder.file("claim.bmp");
        pwtest::writeBytes(path, bytes);
        return path;
    }
    // Built as a 1x1 picture; only the header is changed afterwards.
    pwtest::PcxFixture f(1, 1);
    f.header.xMin = 0;
    f.header.yMin = 0;
    // The header holds the last column and row, not the size, so a width of 32767 is stored as
    // 32766 and fits the signed field.
    f.header.xMax = static_cast<int16_t>(c.width - 1);
    f.header.yMax = static_cast<int16_t>(c.height - 1);
    // An odd width is rounded up, as a PCX line has an even number of bytes: 32767 becomes 32768,
    // which still fits the unsigned field.
    f.header.bytesPerLine = static_cast<uint16_t>(c.width + (c.width & 1));
    return f.save(env.folder.file("claim.pcx"));
}

class SizeClaims : public ::testing::TestWithParam<Claim> {};

TEST_P(SizeClaims, TooLargeIsToldAndSmallerStillOpens) {
    const Claim c = GetParam();
    pwtest::Program program(24);
    std::string path = writeClaim(c, program.env);
    const std::string title = path.substr(path.rfind('/') + 1);
    program.screen().answerDialog(path);
    program.command(openCommand(c));
    // A reference, so it also shows the boxes that later commands add.
    const auto& boxes = program.screen().messageBoxes;
    if (c.tooLarge) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, c.format);
        EXPECT_EQ(boxes[0].text, title + " is too large to show.");
        // The mask keeps the icon bits and drops the buttons.
        EXPECT_EQ(boxes[0].type & 0xF0, MB_ICONSTOP);
        // With no picture taken, there is nothing for Info to tell, and its menu item is gray.
        EXPECT_TRUE(program.grayed(infoCommand(c)));
    } else {
        // The text after << is read only when the check fails, and then there is a first box to
        // read.
        EXPECT_TRUE(boxes.empty()) << boxes[0].text;
        // The largest coordinate is one less than the height, which shows that the claimed size
        // was taken whole.
        EXPECT_EQ(pwGetMaxY(), c.height - 1);
        EXPECT_FALSE(program.grayed(infoCommand(c)));
    }
    // The next Open of an ordinary picture recovers.
    Claim small{c.format, 8, 8, false};
    program.screen().answerDialog(writeClaim(small, program.env));
    program.command(openCommand(c));
    // The small picture is 8 pixels wide, so its last column is 7.
    EXPECT_EQ(pwGetMaxX(), 7);
    EXPECT_GE(pwState.active, 0);
}

// The area counts: 20000x14000, 280 million pixels, is refused, and 8000x8000, 64 million, opens.
// So does the side: 65537x1 has few pixels but is refused, and cut to 16 bits its width would pass
// as 1.
INSTANTIATE_TEST_SUITE_P(Claims, SizeClaims,
                         ::testing::Values(Claim{"BMP", 32767, 32767, true}, Claim{"BMP", 20000, 14000, true},
                                           Claim{"BMP", 8000, 8000, false}, Claim{"BMP", 65537, 1, true},
                                           Claim{"BMP", 1, 65537, true}, Claim{"PCX", 32767, 32767, true},
                                           Claim{"PCX", 4000, 4000, false},
                                           Claim{"flic", 65535, 65535, true}, Claim{"flic", 3000, 2000, false}),
                         [](const auto& p) {
                             const Claim& c = p.param;
                             // The size and the outcome are part of the name because each test of
                             // a suite needs a name of its own.
                             return pwtest::wordsAsName(c.format) + std::to_string(c.width) + "By" +
                                    std::to_string(c.height) + (c.tooLarge ? "IsTooLarge" : "Opens");
                         });

// Sides from 32768 up are 16-bit unsigned sizes: Info tells them as they are, and Make,
// whose writers take signed coordinates, says the picture is too large for them and names their reach.
TEST(SidesPast32767, InfoTellsThemUnsignedAndMakeRefusesThemByName) {
    pwtest::Program program(24);
    // Only the width is past 32767; with 3 rows the picture has 120000 pixels and opens. Read as a
    // signed 16-bit number, 40000 would be -25536.
    const std::string path = writeClaim(Claim{"flic", 40000, 3, false}, program.env);
    program.screen().answerDialog(path);
    program.command(kCmdFlicOpen);
    ASSERT_TRUE(program.screen().messageBoxes.empty()) << program.screen().messageBoxes[0].text;
    program.command(kCmdFlicInfo);
    ASSERT_EQ(program.screen().messageBoxes.size(), 1u);
    EXPECT_EQ(program.screen().messageBoxes[0].text, "claim.flc\n40000x3 pixels\n0 frames");
    for (auto [command, format] : {std::pair{kCmdBmpMake, "BMP"}, std::pair{kCmdPcxMake, "PCX"}}) {
        // Emptied for each command, so that the count of one below means this Make's own message.
        program.screen().messageBoxes.clear();
        program.command(command);
        ASSERT_EQ(program.screen().messageBoxes.size(), 1u) << format;
        EXPECT_EQ(program.screen().messageBoxes[0].caption, format);
        EXPECT_EQ(program.screen().messageBoxes[0].text,
                  std::string("claim.flc is too large for ") + format + ": the program writes at most 32768 pixels a side.");
        EXPECT_EQ(program.screen().messageBoxes[0].type & 0xF0, MB_ICONSTOP);
    }
}

}  // namespace
