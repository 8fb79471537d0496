// SPDX-License-Identifier: MIT
// Every item of the menu reaches its own command, both when the window gets it from the
// menu and when the tool runs it; each command is known by what only it does.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "support/flic_writer.h"
#include "support/program_env.h"

namespace {

using namespace pwtest::flic;

enum class Way { Window, Tool };

void PrintTo(Way way, std::ostream* os) { *os << (way == Way::Window ? "Window" : "Tool"); }

// Frame k of the flic shows colour kMarks[k] over the whole picture.
constexpr std::array<uint32_t, 6> kMarks = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF};

Bytes fiveFrames() {
    std::vector<uint8_t> rgb;
    for (uint32_t c : kMarks) rgb.insert(rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    std::vector<Bytes> frames = {frame({chunk(4, colors({{0, rgb}})), chunk(16, Bytes(8 * 6, 1))})};
    for (uint8_t k = 2; k <= 5; ++k) frames.push_back(frame({chunk(16, Bytes(8 * 6, k))}));
    return file(header(kFli, 5, 8, 6), frames);
}

// What a command did, seen from outside.
struct Deed {
    std::string dialog;  // the file dialog it asked for, if any
    std::string told;    // the caption of what it told, if anything
    int frame;           // the flic frame the window shows afterwards
    bool operator==(const Deed&) const = default;
};

void PrintTo(const Deed& d, std::ostream* os) {
    *os << "{dialog \"" << d.dialog << "\", told \"" << d.told << "\", frame " << d.frame << "}";
}

// From a window that shows frame 2 of five while the program's flic stands after it,
// every command does something that no other does. Play runs until Escape, which goes
// down at its fourth frame.
const std::map<UINT, Deed> kDeeds = {
    {kCmdBmpOpen, {"Open BMP, PNG and GIF files (*.bmp, *.png, *.gif)", "", 2}},
    {kCmdBmpMake, {"Save bmp", "", 2}},
    {kCmdBmpInfo, {"", "BMP", 2}},
    {kCmdPcxOpen, {"Open PCX files (*.pcx)", "", 2}},
    {kCmdPcxMake, {"Save pcx", "", 2}},
    {kCmdPcxInfo, {"", "PCX", 2}},
    {kCmdFlicOpen, {"Open FLI/FLC files (*.fli, *.flc)", "", 2}},
    {kCmdFlicPlay, {"", "", 4}},
    {kCmdFlicFrame, {"", "", 3}},
    {kCmdFlicReset, {"", "", 1}},
    {kCmdFlicInfo, {"", "FLI/FLC", 2}},
};

int shownFrame(const pwtest::Program& program) {
    const uint32_t rgb = program.shown(3, 3);
    for (size_t k = 0; k < kMarks.size(); ++k)
        if (kMarks[k] == rgb) return static_cast<int>(k);
    return -1;
}

Deed perform(UINT id, Way way) {
    pwtest::Program program(24, false, 8, 6);
    const std::string path = program.env.folder.file("FIVE.FLI");
    save(path, fiveFrames());
    program.screen().answerDialog(path);
    program.command(kCmdFlicOpen);
    for (const platform::MenuEntry& bar : platform::menuEntries(app.menu))
        for (const platform::MenuEntry& item : platform::menuEntries(bar.popup))
            EnableMenuItem(app.menu, item.id, MF_ENABLED);
    pwFlicPlayFrames(&app.flic, 1, 0);
    InvalidateRect(program.window(), nullptr, TRUE);
    program.pump();
    EXPECT_EQ(shownFrame(program), 2) << "the starting frame";

    auto& screen = program.screen();
    const size_t dialogs = screen.dialogsShown.size(), boxes = screen.messageBoxes.size();
    int pastes = 0;
    screen.onSurfaceChanged = [&](HWND) {
        if (++pastes == 4) screen.setKeyDown(VK_ESCAPE, true);
    };
    std::string told;
    if (way == Way::Window) {
        program.command(id);
        if (screen.messageBoxes.size() > boxes) told = screen.messageBoxes.back().caption;
    } else {
        told = program.run(id).caption;
    }
    screen.onSurfaceChanged = nullptr;
    screen.setKeyDown(VK_ESCAPE, false);
    Deed deed{"", told, shownFrame(program)};
    if (screen.dialogsShown.size() > dialogs) {
        const platform::FileDialogRequest& asked = screen.dialogsShown.back();
        deed.dialog = asked.save ? "Save " + asked.defaultExtension : "Open " + asked.description;
    }
    return deed;
}

class EveryMenuItem : public ::testing::TestWithParam<Way> {};

// The items of the menu's popups; Quit, on the bar, closes the window itself.
std::vector<UINT> popupItems() {
    pwtest::Program program;
    std::vector<UINT> ids;
    for (const platform::MenuEntry& bar : platform::menuEntries(app.menu))
        for (const platform::MenuEntry& item : platform::menuEntries(bar.popup)) ids.push_back(item.id);
    return ids;
}

TEST_P(EveryMenuItem, ReachesItsOwnCommand) {
    const std::vector<UINT> ids = popupItems();
    ASSERT_EQ(ids.size(), kDeeds.size());
    for (UINT id : ids) {
        auto expected = kDeeds.find(id);
        ASSERT_NE(expected, kDeeds.end()) << "menu item " << id;
        EXPECT_EQ(perform(id, GetParam()), expected->second) << "menu item " << id;
    }
}

INSTANTIATE_TEST_SUITE_P(PickedInTheWindowOrRunByTheTool, EveryMenuItem, ::testing::Values(Way::Window, Way::Tool),
                         [](const auto& p) { return ::testing::PrintToString(p.param); });

}  // namespace
