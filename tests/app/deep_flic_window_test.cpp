// SPDX-License-Identifier: MIT
// Deep-colour flics (15, 16 and 24 bits a pixel) in the window: the FLI/FLC menu opens
// them, each frame is shown fitted into the palette's free entries, close to the file's
// colours; Frame, Reset and the keys step them as an 8-bit flic; Info tells the depth,
// and Make writes the frame shown.
#include <gtest/gtest.h>

#include <pixelwren/reader.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/file_kind.h"
#include "app/file_list.h"
#include "platform/test_hooks.h"
#include "support/deep_flic_writer.h"
#include "support/program_env.h"
#include "support/test_names.h"

namespace {

namespace deep = pwtest::deepflic;
namespace made = pwtest::flic;

using Rgb = std::vector<uint8_t>;  // rows of red, green, blue, no padding

// Every frame of a file as the core's reader gives it in RGB.
std::vector<Rgb> coreFrames(const std::vector<uint8_t>& bytes) {
    // A reader that cannot be made gives an empty list, and so does one that refuses the bytes.
    // The tests that index frames assert its size first, so such a failure stops them there.
    pw_reader* reader = nullptr;
    std::vector<Rgb> frames;
    if (pw_reader_create(&reader) != PW_OK) return frames;
    pw_image* image = nullptr;
    if (pw_reader_set_memory(reader, bytes.data(), bytes.size()) == PW_OK) {
        // The loop ends at the first status other than PW_OK, so the end of the file and a
        // decoding error both leave just the frames read until then. The same image is passed each
        // time, which is why its pixels are copied out before the next call.
        while (pw_reader_next(reader, &image, nullptr) == PW_OK) {
            Rgb rgb;
            const uint8_t* row = pw_image_const_pixels(image);
            // Rows lie a stride apart, which may be more than three bytes a pixel. Only 3 x width
            // bytes of each are kept, so that farthestFrom can index the copy without padding.
            for (uint32_t y = 0; y < pw_image_height(image); ++y, row += pw_image_stride(image))
                rgb.insert(rgb.end(), row, row + 3 * pw_image_width(image));
            frames.push_back(rgb);
        }
    }
    pw_image_free(image);
    pw_reader_free(reader);
    return frames;
}

// Fitted into 236 colours, a frame of more colours than that is shown a few steps off.
constexpr int kNearEnough = 12;

// The type and depth go into the flic that is written, while bits is only the number expected in
// the text of Info.
struct DeepCase {
    const char* name;
    uint16_t type, depth;
    uint32_t bits;  // what Info tells
};

// GoogleTest finds this by its argument type and prints the name when a case fails, instead of the
// raw bytes of the struct.
void PrintTo(const DeepCase& c, std::ostream* os) { *os << c.name; }

const DeepCase kCases[] = {
    {"FLC of 15 bits", made::kFlc, 15, 15},
    {"FLC of 24 bits", made::kFlc, 24, 24},
    {"extended of 16 bits", deep::kExtended, 16, 16},
    {"extended of 24 bits", deep::kExtended, 24, 24},
};

// The text expected from Info spells this size out as 40x30, so a change here needs one there.
constexpr uint16_t kWidth = 40, kHeight = 30;

// Each test gets the same bytes by two roads: saved to a file that the window opens, and decoded
// by coreFrames into the expected pictures. The flic is built in the constructor's body because it
// needs program's folder, and program is already constructed by then.
class DeepFlicWindow : public ::testing::TestWithParam<DeepCase> {
protected:
    // The client area is the picture's size, so that the stretched view shows it 1:1.
    DeepFlicWindow() : program(24, false, kWidth, kHeight) {
        const deep::Animation a = deep::everyChunkKind(GetParam().type, GetParam().depth, kWidth, kHeight);
        path = program.env.folder.file("deep.flc");
        made::save(path, a.file);
        frames = coreFrames(a.file);
    }

    void open() {
        // The answer is queued before the command, since the command asks the dialog while it
        // runs.
        program.screen().answerDialog(path);
        program.command(kCmdFlicOpen);
    }
    void press(UINT key, char typed = 0) {
        // A key that also types sends its key-down first and its character second; a typed value
        // of 0 sends no character. Pumping afterwards lets the window handle them before the test
        // looks.
        platform::userKey(program.window(), key, true);
        if (typed) platform::userTyped(program.window(), typed);
        program.pump();
    }
    // The frame's pixel farthest from what the window shows, as "x,y: shown S, file F",
    // or empty when every one is near enough.
    std::string farthestFrom(const Rgb& rgb) const {
        // Pixels are taken row by row, and the first with a channel more than kNearEnough off ends
        // the search. With a wanted red of 100, a shown 112 passes and 113 is reported.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t shown = program.shown(x, y);
                // Three bytes a pixel without padding: x 2, y 1 starts at byte (1 x 40 + 2) x 3 =
                // 126.
                const uint8_t* want = &rgb[(size_t{uint32_t(y)} * kWidth + x) * 3];
                const int got[3] = {int(shown >> 16 & 0xFF), int(shown >> 8 & 0xFF), int(shown & 0xFF)};
                for (int c = 0; c < 3; ++c)
                    if (std::abs(got[c] - want[c]) > kNearEnough)
                        return std::to_string(x) + "," + std::to_string(y) + ": shown " + std::to_string(shown) +
                               ", file " + std::to_string(want[0] << 16 | want[1] << 8 | want[2]);
            }
        return {};
    }

    pwtest::Program program;
    std::string path;
    std::vector<Rgb> frames;
};

TEST_P(DeepFlicWindow, OpensShowingEachFrameNearTheFilesColoursAndFrameStepsAndWraps) {
    ASSERT_GE(frames.size(), 3u);
    open();
    ASSERT_TRUE(program.screen().messageBoxes.empty()) << program.lastMessage().text;
    EXPECT_FALSE(program.grayed(kCmdFlicFrame));
    EXPECT_EQ(farthestFrom(frames[0]), "");
    // Opening already shows frames[0], so stepping starts at index 1, and the messages add one to
    // count as the title does.
    for (size_t k = 1; k < frames.size(); ++k) {
        program.command(kCmdFlicFrame);
        EXPECT_EQ(farthestFrom(frames[k]), "") << "frame " << k + 1;
    }
    // The title's total is compared with the number of frames the core's reader gave, so the two
    // must agree on where the flic ends.
    EXPECT_EQ(platform::windowCaption(program.window()), "deep.flc - frame " + std::to_string(frames.size()) + " of " +
                                                             std::to_string(frames.size()) + " - Image File Demo");
    program.command(kCmdFlicFrame);
    EXPECT_EQ(farthestFrom(frames[0]), "") << "past the last frame";
}

// A flic frame may hold only the changes from the one before it, so an earlier picture cannot be
// had from the one shown. Comparing the whole picture after each step back would reveal pixels
// left over from a later frame.
TEST_P(DeepFlicWindow, ResetLeftAndEndDecodeAgainFromTheStart) {
    ASSERT_GE(frames.size(), 3u);
    open();
    program.command(kCmdFlicFrame);
    program.command(kCmdFlicFrame);
    press(VK_LEFT);
    EXPECT_EQ(farthestFrom(frames[1]), "") << "Left from frame 3";
    program.command(kCmdFlicReset);
    EXPECT_EQ(farthestFrom(frames[0]), "") << "Reset";
    press(VK_LEFT);
    EXPECT_EQ(farthestFrom(frames.back()), "") << "Left from the first frame";
    // The flic already stands on its last frame here. Home moves it away first, otherwise an End
    // that did nothing would pass.
    press(VK_HOME);
    press(VK_END);
    EXPECT_EQ(farthestFrom(frames.back()), "") << "End";
}

TEST_P(DeepFlicWindow, SpacePlaysTheFramesAtTheHeadersSpeed) {
    ASSERT_GE(frames.size(), 3u);
    DWORD now = 5000;
    // The clock is replaced before playing starts, so that playback takes 5000 as its beginning
    // and time moves only when the test changes now.
    platform::setMillisecondSource([&] { return now; });
    open();
    // The low byte comes first: bytes 44 and 1 give 44 + 256 = 300.
    const DWORD speed = app.header[16] | app.header[17] << 8;  // milliseconds, at least 10
    // With a speed of 0 each due time would fall on the start itself, and there would be no moment
    // before it to check.
    ASSERT_GE(speed, 10u);
    press(VK_SPACE, ' ');
    for (size_t k = 1; k <= 2; ++k) {
        // Due times count from the start, not from the frame before. At a speed of 50, frame 2
        // must be absent at 5049 and shown at 5050, and frame 3 absent at 5099 and shown at 5100.
        now = static_cast<DWORD>(5000 + k * speed - 1);
        program.pump();
        EXPECT_EQ(farthestFrom(frames[k - 1]), "") << "1 ms before frame " << k + 1 << " is due";
        ++now;
        program.pump();
        EXPECT_EQ(farthestFrom(frames[k]), "") << "when frame " << k + 1 << " is due";
    }
    // Space pauses the playing before the clock is taken away. The program belongs to the fixture
    // and outlives now, so the source that refers to now must not stay behind.
    press(VK_SPACE, ' ');
    platform::setMillisecondSource({});  // before now goes
}

TEST_P(DeepFlicWindow, InfoTellsSizeFramesAndBitsAPixel) {
    open();
    program.command(kCmdFlicInfo);
    // An 8-bit flic's text ends after the frame count; the line with the bits is what a deep one
    // adds.
    EXPECT_EQ(program.lastMessage().text, "deep.flc\n40x30 pixels\n" + std::to_string(frames.size()) + " frames\n" +
                                              std::to_string(GetParam().bits) + " bits a pixel");
    EXPECT_EQ(program.lastMessage().caption, "FLI/FLC");
}

TEST_P(DeepFlicWindow, MakeWritesTheFrameShownFitted) {
    ASSERT_GE(frames.size(), 2u);
    open();
    program.command(kCmdFlicFrame);
    const std::string saved = program.env.folder.file("SAVED.BMP");
    program.screen().answerDialog(saved);
    program.command(kCmdBmpMake);
    ASSERT_TRUE(program.screen().messageBoxes.empty()) << program.lastMessage().text;
    // Going back to the first frame makes the last check count: if opening the saved file changed
    // nothing, the window would still show frame 1 and not frame 2.
    program.command(kCmdFlicReset);
    program.screen().answerDialog(saved);
    program.command(kCmdBmpOpen);
    ASSERT_TRUE(program.screen().messageBoxes.empty()) << program.lastMessage().text;
    EXPECT_EQ(farthestFrom(frames[1]), "");
}

// The command line, drops and folder browsing open a file by its content.
TEST_P(DeepFlicWindow, OpensByContentAndIsListedInItsFolder) {
    std::string why;
    EXPECT_EQ(kindOfFile(path, why), FileKind::Flic) << why;
    // The lists must be equal, so the flic has to be found and nothing else in the folder may be
    // offered.
    EXPECT_EQ(OpenableFilesIn(program.env.folder.path()), std::vector<std::string>{path});
    const CommandResult opened = OpenByContent(path);
    // OpenByContent is called directly and not as a menu command, so the test pumps the messages
    // itself before it reads the window.
    program.pump();
    ASSERT_TRUE(opened.done()) << opened.text;
    EXPECT_EQ(farthestFrom(frames[0]), "");
    program.command(kCmdFlicFrame);
    EXPECT_EQ(farthestFrom(frames[1]), "");
}

// An extended flic of 8 bits, 8x6, whose frame k shows colour k of its palette.
std::vector<uint8_t> extendedEightBits(const std::vector<uint32_t>& shades) {
    std::vector<uint8_t> rgb;
    for (uint32_t c : shades) rgb.insert(rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    std::vector<made::Bytes> frames = {made::frame({made::chunk(4, made::colors({{0, rgb}})), made::chunk(16, made::Bytes(48, 0))})};
    // Only the first frame carries the palette; the later ones hold 48 pixels of value k and rely
    // on it staying in force. The counter is a uint8_t, so shades may have at most 255 entries, or
    // the loop would not end.
    for (uint8_t k = 1; k < shades.size(); ++k) frames.push_back(made::frame({made::chunk(16, made::Bytes(48, k))}));
    return made::file(deep::header(deep::kExtended, 8, static_cast<uint16_t>(shades.size()), 8, 6, 40), frames);
}

TEST(DeepFlicWindowFile, AnExtendedFlicOfEightBitsShowsItsPalettesColours) {
    pwtest::Program program(24, false, 8, 6);
    const std::vector<uint32_t> shades = {0xC01020, 0x10C040, 0x2040E0};
    const std::string path = program.env.folder.file("eight.flc");
    made::save(path, extendedEightBits(shades));
    program.screen().answerDialog(path);
    program.command(kCmdFlicOpen);
    ASSERT_TRUE(program.screen().messageBoxes.empty()) << program.lastMessage().text;
    for (uint32_t shade : shades) {
        // So few colours all fit into the palette, so they must match exactly, without the
        // tolerance deep frames get.
        EXPECT_TRUE(program.allShown(shade)) << std::hex << shade << " shown as " << program.shown(3, 3);
        program.command(kCmdFlicFrame);
    }
    EXPECT_TRUE(program.allShown(shades[0])) << "past the last frame";
}

// A header the core refuses gives its reason, and the flic shown before stays.
TEST(DeepFlicWindowFile, AnExtendedFlicOfAnUnknownDepthIsRefusedWithTheReason) {
    pwtest::Program program(24, false, 8, 6);
    const std::vector<uint32_t> shades = {0xC01020, 0x10C040};
    const std::string kept = program.env.folder.file("eight.flc"), odd = program.env.folder.file("odd.flc");
    made::save(kept, extendedEightBits(shades));
    made::save(odd, made::file(deep::header(deep::kExtended, 12, 1, 8, 6, 40), {made::frame({made::chunk(13, {})})}));
    program.screen().answerDialog(kept);
    program.command(kCmdFlicOpen);
    // The kept flic is moved to its second frame, so that staying where it was can be told from
    // being opened anew at the first.
    program.command(kCmdFlicFrame);
    program.screen().answerDialog(odd);
    program.command(kCmdFlicOpen);
    ASSERT_EQ(program.screen().messageBoxes.size(), 1u);
    EXPECT_NE(program.lastMessage().text.find("odd.flc is not an FLI or FLC file it can show: "), std::string::npos)
        << program.lastMessage().text;
    EXPECT_NE(program.lastMessage().text.find("depth of 12 bits"), std::string::npos) << program.lastMessage().text;
    EXPECT_EQ(program.lastMessage().caption, "flic");
    EXPECT_TRUE(program.allShown(shades[1]));
    // Byte 12 is the low byte of the depth. The refused file would have put 12 there, so 8 shows
    // that its header did not replace the kept one.
    EXPECT_EQ(app.header[12], 8) << "the kept flic's header";
    // With two frames, a step from the second wraps to the first, which also shows that the kept
    // flic can still be read.
    program.command(kCmdFlicFrame);
    EXPECT_TRUE(program.allShown(shades[0])) << "the kept flic steps on";
}

INSTANTIATE_TEST_SUITE_P(Depths, DeepFlicWindow, ::testing::ValuesIn(kCases), pwtest::NameField());

}  // namespace
