// SPDX-License-Identifier: MIT
#include "picture_window.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <fstream>
#include <iterator>
#include <thread>

namespace guitest {

namespace {

using Clock = std::chrono::steady_clock;

// The dialogs' titles are plain words, so they go into xdotool's pattern as they are.
std::string visibleNamed(const std::string& title) {
    return "xdotool search --onlyvisible --name '^" + title + "$'";
}

// Script lines that wait for the dialog found as $id to leave the screen; if it stays,
// Escape cancels it so that the command under test can end, and the script ends with 5.
// The chooser may take a first Escape for its name field, so it gets a few.
std::string untilClosed(const std::string& title) {
    const std::string shown = visibleNamed(title) + " | grep -qx \"$id\"";
    return "for i in $(seq 100); do " + shown + " || exit 0; sleep 0.05; done; "
           "for i in 1 2 3; do xdotool windowfocus --sync $id; xdotool key Escape; "
           "for j in $(seq 40); do " + shown + " || exit 5; sleep 0.05; done; done; exit 5";
}

std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::optional<std::string> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.empty()) return std::nullopt;
    return data;
}

// The largest whole scale at which a picture of this size fits the 1024x768 screen
// with room for the menu bar; at least 1.
int wholeScaleFor(int width, int height) {
    return std::max(1, std::min(1000 / std::max(width, 1), 700 / std::max(height, 1)));
}

}  // namespace

::testing::AssertionResult samePicture(const pwtest::PillowPicture& got, const pwtest::PillowPicture& want) {
    if (got.width != want.width || got.height != want.height)
        return ::testing::AssertionFailure() << "the picture is " << got.width << "x" << got.height << ", not "
                                             << want.width << "x" << want.height;
    size_t wrong = 0;
    std::string first;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            if (got.at(x, y) != want.at(x, y) && wrong++ == 0)
                first = std::to_string(x) + "," + std::to_string(y) + " is " + hex(got.at(x, y)) + ", not " +
                        hex(want.at(x, y));
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ; the first: " << first;
}

void PictureWindow::SetUp() {
    PW_NEED_X_SERVER();
    PW_NEED_CORPUS();
    PW_NEED_PILLOW();
    pwtest::resetKit();
    ResetAppState();
    ASSERT_TRUE(session_.useDesktop(0, nullptr)) << session_.whyNoDesktop();
    desktop_ = static_cast<platform::DesktopBackend*>(&platform::backend());
    window_ = CreateMainWindow(1, 0, SW_SHOWNORMAL);
    ASSERT_TRUE(IsWindow(window_));
    xid_ = desktop_->xWindowOf(window_);
    ASSERT_NE(xid_, 0u);
    serveUntilQuiet();
}

void PictureWindow::TearDown() {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
}

void PictureWindow::openCorpusFile(const PictureMenu& menu, const std::string& name) {
    openFile(menu, std::filesystem::path(pwtest::corpusDir()) / menu.corpusFolder, name);
}

void PictureWindow::openFile(const PictureMenu& menu, const std::filesystem::path& where, const std::string& name) {
    menu_ = &menu;
    // Canonical, so that the chooser's folder and the program's path read the same.
    std::filesystem::path folder = std::filesystem::weakly_canonical(where);
    path_ = (folder / name).string();
    if (!std::filesystem::exists(path_)) GTEST_SKIP() << path_ << " is not in this corpus";
    picture_ = pwtest::pillowDecode({path_}).front();
    ASSERT_TRUE(picture_.ok) << "Pillow cannot read " << path_;
    // The program's buffer is as wide as the picture raised to a multiple of 4.
    bufferWidth_ = (picture_.width + 3) & ~3;
    scale_ = wholeScaleFor(bufferWidth_, picture_.height);
    ASSERT_TRUE(resizeClient(bufferWidth_ * scale_, picture_.height * scale_));
    // The chooser opens in the folder of the file opened last (or the current one): the
    // name is typed whole.
    pwtest::InFolder inside(folder);
    ASSERT_EQ(commandThroughChooser(menu.open, "Open", path_), 0);
    ASSERT_STREQ(app.filePath, path_.c_str());
    ASSERT_EQ(app.imageWidth, picture_.width);
    ASSERT_EQ(app.imageHeight, picture_.height);
}

::testing::AssertionResult PictureWindow::showsThePicture() {
    // What every repaint shows, whatever repaint came before.
    InvalidateRect(window_, nullptr, TRUE);
    serveUntilQuiet();
    RECT client;
    GetClientRect(window_, &client);
    if (client.right != bufferWidth_ * scale_ || client.bottom != picture_.height * scale_)
        return ::testing::AssertionFailure() << "the client area is " << client.right << "x" << client.bottom
                                             << ", not " << scale_ << " times the buffer";
    // A paste reaches the screen at once; the retries allow for the server.
    ::testing::AssertionResult result = ::testing::AssertionFailure() << "no screenshot of the window";
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        auto shot = screenshot(xid_);
        if (!shot || shot->width != client.right || shot->height < client.bottom) continue;
        result = showsPicture(*shot, shot->height - client.bottom, picture_, bufferWidth_,
                              {0, 0, client.right, client.bottom}, false);
        if (result) return result;
        result << " at scale " << scale_;
    }
    return result;
}

::testing::AssertionResult PictureWindow::infoBoxShows(const std::string& text, const std::string& nearMiss) {
    auto info = commandShowingBox(menu_->info);
    if (!info) return ::testing::AssertionFailure() << "no Info box captioned " << menu_->caption << " came and went";
    auto same = boxShowing(text), other = boxShowing(nearMiss);
    if (!same || !other) return ::testing::AssertionFailure() << "the reference boxes could not be shown";
    // Otherwise the comparison below could not tell one text from another.
    if (*same == *other) return ::testing::AssertionFailure() << "boxes of different texts look the same";
    if (*info != *same)
        return ::testing::AssertionFailure() << "the Info box does not show \"" << text << "\"; the program's text was \""
                                             << app.message << "\"";
    return ::testing::AssertionSuccess();
}

std::optional<std::string> PictureWindow::makeWithTheProposedName() {
    // The chooser starts in the folder of the file opened last, the corpus's: the
    // proposed name goes into the scratch folder.
    std::string extension = menu_->caption;
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return makeAs(ProposedSaveName(extension.c_str()));
}

std::optional<std::string> PictureWindow::makeAs(const std::string& name) {
    pwtest::InFolder inside(scratch_.path());
    if (int status = commandThroughChooser(menu_->make, "Save As", scratch_.file(name)); status != 0) {
        ADD_FAILURE() << "Make through the Save chooser ended with " << status;
        return std::nullopt;
    }
    return std::string(app.filePath);
}

// --- driving the program -----------------------------------------------------------------

void PictureWindow::serveUntilQuiet() {
    MSG msg;
    for (;;) {
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        if (!desktop_->waitForInput(0.3)) return;
    }
}

bool PictureWindow::resizeClient(int width, int height) {
    int outerWidth = 0, outerHeight = 0;
    if (!windowSize(xid_, outerWidth, outerHeight)) return false;
    RECT client;
    GetClientRect(window_, &client);
    const int bar = outerHeight - client.bottom;
    shell("xdotool windowsize " + std::to_string(xid_) + " " + std::to_string(width) + " " +
          std::to_string(height + bar));
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    MSG msg;
    while (Clock::now() < deadline) {
        desktop_->waitForInput(0.05);
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        if (app.clientWidth == width && app.clientHeight == height) {
            serveUntilQuiet();
            return true;
        }
    }
    return false;
}

int PictureWindow::withHelper(const std::string& script, bool boxExpected, const std::function<void()>& action) {
    // The watchdog closes a box of the menu's caption that nobody expected, at once,
    // and after 30 seconds cancels any dialog still open (a question or a box that a
    // dialog itself showed), so that no failure leaves the command waiting for ever.
    const std::string fired = nextScratchFile("watchdog");
    const std::string closeStrayBox = "id=$(" + visibleNamed(menu_->caption) +
                                      " | head -1); if [ -n \"$id\" ]; then " + untilDrawnScript() +
                                      "xdotool windowfocus --sync $id; xdotool key Return; exit 7; fi; ";
    const std::string watch = "for i in $(seq 300); do " + (boxExpected ? std::string() : closeStrayBox) +
                              "sleep 0.1; done; : > " + shellQuoted(fired) + "; for round in 1 2 3 4 5; do for id in $(" +
                              visibleNamed("(Open|Save As|" + std::string(menu_->caption) + ")") +
                              "); do xdotool windowfocus --sync $id; xdotool key Escape; done; sleep 1; done; exit 8";
    Child helper, watchdog;
    if (!helper.startShell(script) || !watchdog.startShell(watch)) return 6;
    action();
    const int status = helper.waitForExit(20).value_or(6);
    if (std::filesystem::exists(fired)) return 8;
    if (!watchdog.running()) return watchdog.waitForExit(1).value_or(6);
    return status;
}

int PictureWindow::commandThroughChooser(UINT command, const std::string& dialog, const std::string& name) {
    // An empty name takes what the chooser proposes.
    const std::string keys = name.empty() ? "key End" : typeIntoChooser(name);
    return withHelper(answerScript(dialog, keys) + untilDrawnScript() + "xdotool key Return; " + untilClosed(dialog),
                      false, [&] { runCommand(command); });
}

std::optional<std::string> PictureWindow::commandShowingBox(UINT command) {
    std::string shot = nextScratchFile("box");
    if (withHelper(answerScript(menu_->caption, "key Return", shot) + untilClosed(menu_->caption), true,
                   [&] { runCommand(command); }) != 0)
        return std::nullopt;
    return fileBytes(shot);
}

std::optional<std::string> PictureWindow::boxShowing(const std::string& text) {
    std::string shot = nextScratchFile("reference");
    if (withHelper(answerScript(menu_->caption, "key Return", shot) + untilClosed(menu_->caption), true,
                   [&] { MessageBox(window_, text.c_str(), menu_->caption, MB_OK | MB_ICONINFORMATION); }) != 0)
        return std::nullopt;
    return fileBytes(shot);
}

void PictureWindow::runCommand(UINT command) {
    WINDOWPROC(window_, WM_COMMAND, command, 0);
    serveUntilQuiet();
}

std::string PictureWindow::nextScratchFile(const std::string& stem) {
    return scratch_.file(stem + std::to_string(++scratchFiles_) + ".ppm");
}

}  // namespace guitest
