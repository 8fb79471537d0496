// SPDX-License-Identifier: MIT
// What each command tells: its result, as pwtool reads it (run straight from the command
// table), and the box the window shows for it (picked from the menu), for a success and
// for every kind of failure.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/bmp_fixture.h"
#include "support/flic_writer.h"
#include "support/pcx_fixtures.h"
#include "support/program_env.h"

namespace {

namespace fs = std::filesystem;

// A marker, not a path: answer() recognises this text and makes a real over-long path in its
// place.
constexpr const char* kTooLong = "<a name longer than a path>";

// One command of a case, with the answer for the dialog it may open.
struct Step {
    UINT id;
    const char* answer;  // a file of the scratch folder for the dialog; "" cancels; nullptr: no dialog
};

// One case of the table. An empty text means that the window must show no box at all, and the
// caption and type are then checked on the tool's result alone.
struct Telling {
    const char* name;
    std::vector<Step> steps;  // the last one is the command looked at
    CommandStatus status;
    std::string text;  // "$" stands for the scratch folder
    std::string caption;
    UINT type;
};

// GoogleTest finds this by the argument's namespace and prints the case's name in place of a dump
// of the object's bytes.
void PrintTo(const Telling& t, std::ostream* os) { *os << t.name; }

constexpr UINT kStop = MB_OK | MB_ICONSTOP;
constexpr UINT kInformation = MB_OK | MB_ICONINFORMATION;
// Must stay above kTellings, which copies it: objects of one source file that are initialised at
// run time are set up in the order they are written.
const std::string kUnsupported =
    "RGB.BMP cannot be shown: this kind of BMP file is not supported.";

// Steps before the last only prepare the state. The true-colour limit is 256 MB at 3 bytes a
// pixel: 268435456 / 3 gives 89478485 whole pixels, and DEEP.BMP with 10000 * 9000 = 90000000 lies
// just above it.
const Telling kTellings[] = {
    {"BmpOpenShowsThePicture", {{kCmdBmpOpen, "GOOD.BMP"}}, CommandStatus::Done, "", "", MB_OK},
    {"BmpInfoIsInformation", {{kCmdBmpOpen, "GOOD.BMP"}, {kCmdBmpInfo, nullptr}}, CommandStatus::Done,
     "GOOD.BMP\n4x2 pixels\n16 colors", "BMP", kInformation},
    {"BmpMakeWrites", {{kCmdBmpOpen, "GOOD.BMP"}, {kCmdBmpMake, "OUT.BMP"}}, CommandStatus::Done, "", "", MB_OK},
    {"ACancelledOpenHasNoFile", {{kCmdBmpOpen, ""}}, CommandStatus::NoFile, "", "", MB_OK},
    {"ANameTooLongHasNoFileAndTheDialogSaysWhy", {{kCmdPcxOpen, kTooLong}}, CommandStatus::NoFile,
     "The file name is too long.", "Image File Demo", kStop},
    {"AMissingFolderHasNoFileAndTheDialogSaysWhy", {{kCmdBmpOpen, "GOOD.BMP"}, {kCmdBmpMake, "gone/OUT.BMP"}},
     CommandStatus::NoFile, "$/gone\nThe folder does not exist.", "Save As", MB_OK | MB_ICONEXCLAMATION},
    {"NotABmpIsNotTaken", {{kCmdBmpOpen, "NOTES.BMP"}}, CommandStatus::NotTaken, "NOTES.BMP is not a BMP file.",
     "BMP", kStop},
    {"AHugeBmpIsNotTaken", {{kCmdBmpOpen, "HUGE.BMP"}}, CommandStatus::NotTaken, "HUGE.BMP is too large to show.",
     "BMP", kStop},
    {"ATrueColorBmpPastWhatIsFittedIsNotTakenAndTheLimitNamed", {{kCmdBmpOpen, "DEEP.BMP"}}, CommandStatus::NotTaken,
     "DEEP.BMP is too large to show: a true-colour picture is fitted from at most 89478485 pixels (256 MB).", "BMP",
     kStop},
    {"ATwoBitBmpIsNotShown", {{kCmdBmpOpen, "RGB.BMP"}}, CommandStatus::NotShown, kUnsupported, "BMP", kStop},
    {"AfterAPictureNotShownInfoTellsTheOneBefore",
     {{kCmdBmpOpen, "GOOD.BMP"}, {kCmdBmpOpen, "RGB.BMP"}, {kCmdBmpInfo, nullptr}}, CommandStatus::Done,
     "GOOD.BMP\n4x2 pixels\n16 colors", "BMP", kInformation},
    {"NotAPcxIsNotTaken", {{kCmdPcxOpen, "fake.pcx"}}, CommandStatus::NotTaken, "fake.pcx is not a PCX file.", "PCX",
     kStop},
    {"APcxWithoutPixelsIsNotShown", {{kCmdPcxOpen, "empty.pcx"}}, CommandStatus::NotShown,
     "empty.pcx cannot be shown.", "PCX", kStop},
    {"APcxWindowPastRow32767IsNotTakenAndTheLimitNamed", {{kCmdPcxOpen, "tall.pcx"}}, CommandStatus::NotTaken,
     "tall.pcx is too large to show: the program places a PCX window in columns and rows 0 to 32767.", "PCX",
     kStop},
    {"PcxMakeOverAFolderIsNotWritten", {{kCmdBmpOpen, "GOOD.BMP"}, {kCmdPcxMake, "DIR.PCX"}},
     CommandStatus::NotWritten, "Cannot write DIR.PCX.", "PCX", kStop},
    {"NotAFlicIsNotTaken", {{kCmdFlicOpen, "ODD.FLI"}}, CommandStatus::NotTaken,
     "ODD.FLI is not an FLI or FLC file.", "flic", kStop},
    {"FlicFrameTellsNothing", {{kCmdFlicOpen, "TWO.FLI"}, {kCmdFlicFrame, nullptr}}, CommandStatus::Done, "", "",
     MB_OK},
    {"FlicInfoIsInformation", {{kCmdFlicOpen, "TWO.FLI"}, {kCmdFlicInfo, nullptr}}, CommandStatus::Done,
     "TWO.FLI\n8x6 pixels\n2 frames", "FLI/FLC", kInformation},
};

// Every file the cases open or write, in the program's scratch folder.
void writeFiles(const pwtest::TempFolder& folder) {
    pwtest::BmpFixture good;
    good.width = 4;
    good.height = 2;
    good.colors = pwtest::distinctColors(16);
    // The eight pixels use values 0 to 7 of the 16 colours, yet Info is expected to tell 16, the
    // size of the table.
    good.pixels = pwtest::indices(4, 2, [](int x, int y) { return x + 4 * y; });
    pwtest::writeBytes(folder.file("GOOD.BMP"), good.bytes());
    // Starts with "xx" where a BMP file has "BM".
    pwtest::writeBytes(folder.file("NOTES.BMP"), std::vector<uint8_t>(100, 'x'));
    pwtest::BmpFixture huge;  // the header and colours of 32767 x 32767; no pixels follow
    huge.width = huge.height = 32767;
    huge.colors = pwtest::distinctColors(256);
    pwtest::writeBytes(folder.file("HUGE.BMP"), huge.bytes());
    pwtest::BmpFixture deep;  // the header of 10000 x 9000 at 24 bits; no pixels follow
    deep.width = 10000;
    deep.height = 9000;
    deep.bitsPerPixel = 24;
    pwtest::writeBytes(folder.file("DEEP.BMP"), deep.bytes());
    pwtest::BmpFixture rgb;
    rgb.width = 5;
    rgb.height = 3;
    rgb.bitsPerPixel = 2;  // the handheld systems' depth
    std::vector<uint8_t> rgbBytes = rgb.bytes();
    // Three rows of five 2-bit pixels need 12 bytes after padding. With 48 present, the depth and
    // not a short file is what the program objects to.
    rgbBytes.resize(rgbBytes.size() + 3 * 16, 0x40);
    pwtest::writeBytes(folder.file("RGB.BMP"), rgbBytes);

    pwtest::PcxFixture fake(4, 4);
    // A PCX file starts with the byte 0x0A. The rest of the header stays valid, so this byte alone
    // makes the file no PCX.
    fake.header.manufacturer = 0x42;
    fake.save(folder.file("fake.pcx"));
    pwtest::PcxFixture empty(4, 4);  // its window's bottom lies above its top
    // With the bottom one above the top, the height yMax - yMin + 1 is 0.
    empty.header.yMax = static_cast<int16_t>(empty.header.yMin - 1);
    empty.save(folder.file("empty.pcx"));
    pwtest::PcxFixture(1, 40000).save(folder.file("tall.pcx"));  // rows 0 to 39999, no pixels follow
    // A folder of this name cannot be opened as a file for writing, which makes PCX Make fail
    // after the dialog has accepted the name.
    fs::create_directory(folder.path() / "DIR.PCX");

    using namespace pwtest::flic;
    Bytes odd = header(kFli, 1, 8, 6);
    // The type is stored low byte first at offset 4, so changing that byte gives 0xAF13, which is
    // neither FLI (0xAF11) nor FLC (0xAF12).
    odd[4] = 0x13;  // type 0xAF13
    save(folder.file("ODD.FLI"), odd);
    // Two frames of 8 x 6 pixels, with one byte for each of the 48 pixels: the first filled with
    // 1, the second with 2.
    save(folder.file("TWO.FLI"), file(header(kFli, 2, 8, 6), {frame({chunk(16, Bytes(48, 1))}),
                                                              frame({chunk(16, Bytes(48, 2))})}));
}

// Answers the dialog of a step, if it has one.
void answer(pwtest::Program& program, const Step& step) {
    // Has to come before the string is made, since a std::string must not be built from a null
    // pointer.
    if (!step.answer) return;
    const std::string name = step.answer;
    if (name.empty())
        program.screen().cancelDialog();
    else if (name == kTooLong)
        program.screen().answerDialog("/" + std::string(kPathSize + 10, 'n') + ".PCX");
    else
        program.screen().answerDialog(program.env.folder.file(name));
    // Lets a Make replace a file that exists, so the overwrite question cannot stop a case.
    program.screen().answerOverwrite(true);
}

// Puts the scratch folder's path in place of the "$". The folder must be that of the program being
// checked, as the tool and the window each have their own.
std::string expectedText(const Telling& t, const pwtest::TempFolder& folder) {
    std::string text = t.text;
    if (size_t at = text.find('$'); at != std::string::npos) text.replace(at, 1, folder.path().string());
    return text;
}

class EachCommand : public ::testing::TestWithParam<Telling> {};

// Runs the same steps twice, first straight from the command table and then through the menu, and
// holds both to the same expected text, caption and type.
TEST_P(EachCommand, GivesItsResultToTheToolAndTheSameBoxInTheWindow) {
    const Telling& t = GetParam();
    {
        // The enclosing braces end this program before the window's one starts, so the two never
        // run side by side.
        pwtest::Program tool;
        writeFiles(tool.env.folder);
        CommandResult result;
        for (const Step& step : t.steps) {
            answer(tool, step);
            // Overwritten at each step, so after the loop it holds the result of the last command.
            result = tool.run(step.id);
        }
        EXPECT_EQ(result.status, t.status);
        EXPECT_EQ(result.text, expectedText(t, tool.env.folder));
        EXPECT_EQ(result.caption, t.caption);
        EXPECT_EQ(result.type, t.type);
    }
    pwtest::Program window;
    writeFiles(window.env.folder);
    size_t before = 0;
    for (const Step& step : t.steps) {
        answer(window, step);
        // Counted again before each command, so boxes from preparing steps are left out. When
        // RGB.BMP fails before Info, its box is already in the count and Info must add exactly
        // one.
        before = window.screen().messageBoxes.size();
        window.command(step.id);
    }
    const auto& boxes = window.screen().messageBoxes;
    if (t.text.empty()) {
        EXPECT_EQ(boxes.size(), before) << "the window showed a box for a result without text";
        return;
    }
    // Exactly one new box: where the file dialog itself has told the reason, as for a name too
    // long, the command must not tell it again.
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().text, expectedText(t, window.env.folder));
    EXPECT_EQ(boxes.back().caption, t.caption);
    EXPECT_EQ(boxes.back().type, t.type);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(SuccessesAndFailures, EachCommand, ::testing::ValuesIn(kTellings),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
