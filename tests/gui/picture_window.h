// SPDX-License-Identifier: MIT
// The program's window on the desktop backend inside the test program, for the BMP and
// PCX window tests: a real picture file opened and saved through FLTK's chooser as a
// user types into it, the window's pixels against Pillow's picture, and the Info box.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/picture_formats.h"
#include "platform/desktop/desktop.h"
#include "platform/session.h"
#include "support/bmp_pillow.h"
#include "shown_picture.h"
#include "support/headless_env.h"
#include "x_session.h"

namespace guitest {

// One menu of the program, as these tests use it.
struct PictureMenu {
    const char* caption;       // of its message boxes
    const char* corpusFolder;  // its files, under the shared corpus
    UINT open, make, info;
};

class PictureWindow : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a corpus file through the menu's Open and the chooser, into a client area
    // of a whole multiple of the buffer's size. Skips the test when the file is absent.
    void openCorpusFile(const PictureMenu& menu, const std::string& name);
    // The same for a file of this folder.
    void openFile(const PictureMenu& menu, const std::filesystem::path& folder, const std::string& name);
    // After a repaint: true when every client pixel of the picture shows the colour
    // Pillow gives its picture pixel; otherwise the failure says where the first wrong
    // one is. A repaint stretches the whole buffer over the client area, so the columns
    // by which its width was raised to a multiple of 4 show as a strip at the right
    // edge; what they hold is left to the codec, and not compared.
    ::testing::AssertionResult showsThePicture();
    // True when Info's box is the backend's box of this text (and information icon),
    // screenshot for screenshot.
    ::testing::AssertionResult infoBoxShows(const std::string& text, const std::string& nearMiss);
    // Runs Make through the Save chooser, taking the name it proposes; the path written,
    // or nothing when the chooser or a message box went wrong.
    std::optional<std::string> makeWithTheProposedName();
    // The same with this name, in the scratch folder.
    std::optional<std::string> makeAs(const std::string& name);

    // What openCorpusFile() opened.
    const PictureMenu* menu_ = nullptr;
    std::string path_;
    pwtest::PillowPicture picture_;
    int bufferWidth_ = 0;
    int scale_ = 1;

    // Scratch folder of the test: screenshots and saved files.
    pwtest::TempFolder scratch_;

private:
    void serveUntilQuiet();
    bool resizeClient(int width, int height);
    // Runs a menu command as a pick from the menu would, and serves what it left.
    void runCommand(UINT command);
    // Does the action while the script answers what it shows, with a watchdog that
    // ends what nobody answers, so that the action ends. The script's status;
    // 6 when it did not end in time, 7 when a box of the menu's caption came that was
    // not expected, 8 when a dialog was still open after 30 seconds.
    int withHelper(const std::string& script, bool boxExpected, const std::function<void()>& action);
    // The status as above, for a chooser titled `dialog` into whose field the helper
    // types `name` in place of what is there (nothing for an empty name), and confirms;
    // 5 when the chooser stayed open (it was cancelled then).
    int commandThroughChooser(UINT command, const std::string& dialog, const std::string& name);
    // The box as the screen shows it (a PPM file's bytes).
    std::optional<std::string> commandShowingBox(UINT command);
    std::optional<std::string> boxShowing(const std::string& text);
    std::string nextScratchFile(const std::string& stem);

    platform::Session session_;
    platform::DesktopBackend* desktop_ = nullptr;
    HWND window_ = 0;
    unsigned long xid_ = 0;
    int scratchFiles_ = 0;
};

// True when both pictures have the same size and colours; otherwise says where the
// first difference is.
::testing::AssertionResult samePicture(const pwtest::PillowPicture& got, const pwtest::PillowPicture& want);

}  // namespace guitest
