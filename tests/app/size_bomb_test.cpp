// Files of a few bytes that claim enormous pictures: the Open commands say the picture
// is too large instead of showing an empty window; below the limit a picture still opens.
#include <gtest/gtest.h>

#include "support/bmp_fixture.h"
#include "support/pcx_fixtures.h"
#include "support/program_env.h"

namespace {

struct Claim {
    const char* format;
    int width, height;
    bool tooLarge;
};

std::string writeClaim(const Claim& c, const pwtest::Headless& env) {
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
    pwtest::PcxFixture f(1, 1);
    f.header.xMin = 0;
    f.header.yMin = 0;
    f.header.xMax = static_cast<int16_t>(c.width - 1);
    f.header.yMax = static_cast<int16_t>(c.height - 1);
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
    const bool bmp = std::string(c.format) == "BMP";
    program.command(bmp ? kCmdBmpOpen : kCmdPcxOpen);
    const auto& boxes = program.screen().messageBoxes;
    if (c.tooLarge) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, c.format);
        EXPECT_EQ(boxes[0].text, title + " is too large to show.");
        EXPECT_EQ(boxes[0].type & 0xF0, MB_ICONSTOP);
        EXPECT_TRUE(program.grayed(bmp ? kCmdBmpInfo : kCmdPcxInfo));
    } else {
        EXPECT_TRUE(boxes.empty()) << boxes[0].text;
        EXPECT_EQ(pwGetMaxY(), c.height - 1);
        EXPECT_FALSE(program.grayed(bmp ? kCmdBmpInfo : kCmdPcxInfo));
    }
    // The next Open of an ordinary picture recovers.
    Claim small{c.format, 8, 8, false};
    program.screen().answerDialog(writeClaim(small, program.env));
    program.command(bmp ? kCmdBmpOpen : kCmdPcxOpen);
    EXPECT_EQ(pwGetMaxX(), 7);
    EXPECT_GE(pwState.active, 0);
}

INSTANTIATE_TEST_SUITE_P(Claims, SizeClaims,
                         ::testing::Values(Claim{"BMP", 32767, 32767, true}, Claim{"BMP", 20000, 14000, true},
                                           Claim{"BMP", 8000, 8000, false}, Claim{"PCX", 32767, 32767, true},
                                           Claim{"PCX", 4000, 4000, false}));

}  // namespace
