// SPDX-License-Identifier: MIT
// A picture that the program takes by its header and then cannot show (or cannot make a
// buffer for) leaves the program as it was before that Open: the picture in the window,
// after a repaint too, the menus, the Info and what Make writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/test_hooks.h"
#include "support/bmp_fixture.h"
#include "support/flic_writer.h"
#include "support/pcx_fixtures.h"
#include "support/program_env.h"

namespace {

using pwtest::Program;

// The picture shown before the refused Open.
enum class Before { Bmp, Flic };

// The refused file: each stays refused however the readers grow.
enum class Refused {
    BmpOfBadMasks,     // 16 bits a pixel with colour masks that are all 0
    BmpTooLarge,       // a header of 32767 x 32767, past the largest buffer
    PcxWithoutPixels,  // a window whose bottom lies above its top
    FlicTooLarge,      // a header of 30000 x 30000
};

struct Case {
    Before before;
    Refused refused;
    const char* name;
};

std::string beforeFile(Program& program, Before before) {
    if (before == Before::Flic) {
        using namespace pwtest::flic;
        const std::string path = program.env.folder.file("TWO.FLI");
        // Values 1 and 2 are blue and green.
        const Bytes palette = chunk(4, colors({{0, {255, 0, 0, 0, 0, 255, 0, 255, 0}}}));
        save(path, file(header(kFli, 2, 8, 6),
                        {frame({palette, chunk(16, Bytes(48, 1))}), frame({chunk(16, Bytes(48, 2))})}));
        return path;
    }
    pwtest::BmpFixture f;
    f.width = 20;
    f.height = 12;
    f.colors = pwtest::distinctColors(16);
    f.bitsPerPixel = 4;
    f.pixels = pwtest::indices(20, 12, [](int x, int y) { return (x + 2 * y) % 16; });
    const std::string path = program.env.folder.file("GOOD.BMP");
    pwtest::writeBytes(path, f.bytes());
    return path;
}

std::string refusedFile(Program& program, Refused refused) {
    const std::string folder = program.env.folder.path().string() + "/";
    switch (refused) {
        case Refused::BmpOfBadMasks: {
            pwtest::BmpFixture f;
            f.width = 5;
            f.height = 3;
            f.bitsPerPixel = 16;
            f.compression = 3;
            f.gap = 12;  // the three masks, 0 each
            std::vector<uint8_t> bytes = f.bytes();
            bytes.resize(bytes.size() + 5 * 3 * 2 + 6, 0x40);
            pwtest::writeBytes(folder + "MASKS.BMP", bytes);
            return folder + "MASKS.BMP";
        }
        case Refused::BmpTooLarge: {
            pwtest::BmpFixture f;  // no pixels follow
            f.width = f.height = 32767;
            f.colors = pwtest::distinctColors(256);
            pwtest::writeBytes(folder + "HUGE.BMP", f.bytes());
            return folder + "HUGE.BMP";
        }
        case Refused::PcxWithoutPixels: {
            pwtest::PcxFixture f(4, 4);
            f.header.yMax = static_cast<int16_t>(f.header.yMin - 1);
            return f.save(folder + "empty.pcx");
        }
        case Refused::FlicTooLarge: {
            using namespace pwtest::flic;
            save(folder + "HUGE.FLI", file(header(kFlc, 1, 30000, 30000), {frame({chunk(13, {})})}));
            return folder + "HUGE.FLI";
        }
    }
    return {};
}

UINT openOf(Refused refused) {
    switch (refused) {
        case Refused::BmpOfBadMasks:
        case Refused::BmpTooLarge: return kCmdBmpOpen;
        case Refused::PcxWithoutPixels: return kCmdPcxOpen;
        case Refused::FlicTooLarge: return kCmdFlicOpen;
    }
    return 0;
}

// All that a user can see of the program, and what its Make writes.
struct Seen {
    std::vector<uint32_t> pixels;
    std::vector<bool> grayed;
    std::string info;
    std::vector<uint8_t> made;
};

constexpr UINT kMenuItems[] = {kCmdBmpMake, kCmdBmpInfo, kCmdPcxMake,   kCmdPcxInfo,
                               kCmdFlicPlay, kCmdFlicFrame, kCmdFlicReset, kCmdFlicInfo};

std::vector<uint32_t> pixelsOf(const Program& program) {
    std::vector<uint32_t> pixels;
    const platform::Surface* s = platform::windowSurface(program.window());
    for (int y = 0; s && y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) pixels.push_back(program.shown(x, y));
    return pixels;
}

Seen seen(Program& program, Before before, const std::string& made) {
    Seen s;
    s.pixels = pixelsOf(program);
    for (UINT id : kMenuItems) s.grayed.push_back(program.grayed(id));
    program.command(before == Before::Flic ? kCmdFlicInfo : kCmdBmpInfo);
    s.info = program.lastMessage().text;
    program.screen().answerDialog(made);
    program.command(kCmdBmpMake);
    s.made = pwtest::readBytes(made);
    return s;
}

class RefusedPicture : public ::testing::TestWithParam<Case> {};

TEST_P(RefusedPicture, LeavesTheProgramAsItWasBeforeThatOpen) {
    const Case c = GetParam();
    Program program(24, false, 64, 48);
    program.screen().answerDialog(beforeFile(program, c.before));
    program.command(c.before == Before::Flic ? kCmdFlicOpen : kCmdBmpOpen);
    const Seen earlier = seen(program, c.before, program.env.folder.file("earlier.bmp"));
    ASSERT_FALSE(earlier.made.empty());

    const size_t boxes = program.screen().messageBoxes.size();
    program.screen().answerDialog(refusedFile(program, c.refused));
    program.command(openOf(c.refused));
    ASSERT_EQ(program.screen().messageBoxes.size(), boxes + 1);
    EXPECT_EQ(program.lastMessage().type, MB_OK | MB_ICONSTOP) << program.lastMessage().text;

    EXPECT_EQ(pixelsOf(program), earlier.pixels) << "the window shows the earlier picture";
    InvalidateRect(program.window(), nullptr, TRUE);
    program.pump();
    const Seen later = seen(program, c.before, program.env.folder.file("later.bmp"));
    EXPECT_EQ(later.pixels, earlier.pixels) << "a repaint shows the earlier picture";
    EXPECT_EQ(later.grayed, earlier.grayed);
    EXPECT_EQ(later.info, earlier.info);
    EXPECT_EQ(later.made, earlier.made);
    if (c.before == Before::Flic) {
        // The earlier flic plays on in its own buffer: its second frame.
        program.command(kCmdFlicFrame);
        EXPECT_NE(pixelsOf(program), earlier.pixels);
        EXPECT_EQ(program.shown(0, 0), pwtest::bufferColor(0, 0));
    }
}

std::vector<Case> allCases() {
    return {
        {Before::Bmp, Refused::BmpOfBadMasks, "ABmpOfBadMasksAfterABmp"},
        {Before::Flic, Refused::BmpOfBadMasks, "ABmpOfBadMasksAfterAFlic"},
        {Before::Bmp, Refused::BmpTooLarge, "ABmpTooLargeAfterABmp"},
        {Before::Bmp, Refused::PcxWithoutPixels, "APcxWithoutPixelsAfterABmp"},
        {Before::Flic, Refused::PcxWithoutPixels, "APcxWithoutPixelsAfterAFlic"},
        {Before::Flic, Refused::FlicTooLarge, "AFlicTooLargeAfterAFlic"},
    };
}

INSTANTIATE_TEST_SUITE_P(Opens, RefusedPicture, ::testing::ValuesIn(allCases()),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
