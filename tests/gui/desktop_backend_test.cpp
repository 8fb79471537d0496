// SPDX-License-Identifier: MIT
// The desktop backend inside the test program, on a private X server: the program's
// window and menu as shown, the user's actions turned into queued messages, pastes
// that reach the screen while no message is served, the key state, and the dialogs.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/fl_ask.H>
#include <FL/filename.H>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/desktop/desktop.h"
#include "support/headless_env.h"
#include "x_session.h"

namespace {

using guitest::Image;
using Clock = std::chrono::steady_clock;

// True once no window of a title that matches the pattern is on the screen, within this
// many seconds; what the toolkit has asked of the server is sent on the way.
bool noneShownWithin(const std::string& pattern, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        Fl::flush();
        if (guitest::shell("xdotool search --onlyvisible --name '" + pattern + "' 2>/dev/null").empty()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A desktop platform with a clean kit and program state.
class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        PW_NEED_X_SERVER();
        pwtest::resetKit();
        ResetAppState();
        ASSERT_TRUE(session_.useDesktop(0, nullptr)) << session_.whyNoDesktop();
        desktop_ = static_cast<platform::DesktopBackend*>(&platform::backend());
    }

    platform::Session session_;
    platform::DesktopBackend* desktop_ = nullptr;
};

// The program's own window, shown and with its first messages served.
class DesktopProgram : public Desktop {
protected:
    void SetUp() override {
        Desktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        window_ = CreateMainWindow(1, 0, SW_SHOWNORMAL);
        ASSERT_TRUE(IsWindow(window_));
        xid_ = desktop_->xWindowOf(window_);
        ASSERT_NE(xid_, 0u);
        serveUntilQuiet();
    }

    // Serves messages as the program's loop would, until none came for a while.
    void serveUntilQuiet() {
        MSG msg;
        for (;;) {
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
            if (!desktop_->waitForInput(0.3)) return;
        }
    }

    // Waits for the user's action to arrive and takes the messages off the queue
    // without dispatching menu commands; repaints and the like are served.
    std::vector<MSG> collect(double seconds, UINT until) {
        std::vector<MSG> got;
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        MSG msg;
        while (Clock::now() < deadline) {
            desktop_->waitForInput(0.05);
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
                got.push_back(msg);
                if (msg.message == until) return got;
                if (msg.message != WM_COMMAND && msg.message != WM_CLOSE) DispatchMessage(&msg);
            }
        }
        return got;
    }

    static std::vector<UINT> commandsIn(const std::vector<MSG>& messages) {
        std::vector<UINT> out;
        for (const MSG& m : messages)
            if (m.message == WM_COMMAND) out.push_back(m.wParam);
        return out;
    }

    int barHeight() const {
        int w = 0, h = 0;
        guitest::windowSize(xid_, w, h);
        RECT client;
        GetClientRect(window_, &client);
        return h - client.bottom;
    }

    HWND window_ = 0;
    unsigned long xid_ = 0;
};

// --- the menu --------------------------------------------------------------------------

TEST_F(DesktopProgram, MenuBarShowsTheMenuAndFollowsItsGrayStates) {
    struct Shown {
        const char* label;
        int level;
        bool active;
    };
    const Shown expected[] = {
        {"&BMP", 0, true},      {"&Open", 1, true},  {"&Make", 1, false}, {"&Info", 1, false},
        {"&PCX", 0, true},      {"&Open", 1, true},  {"&Make", 1, false}, {"&Info", 1, false},
        {"&FLI/FLC", 0, true},  {"&Open", 1, true},  {"&Play", 1, false}, {"&Frame", 1, false},
        {"&Reset", 1, false},   {"&Info", 1, false}, {"&Quit", 0, true}};
    auto shown = desktop_->shownMenu(window_);
    ASSERT_EQ(shown.size(), std::size(expected));
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].label, expected[i].label) << i;
        EXPECT_EQ(shown[i].level, expected[i].level) << expected[i].label;
        EXPECT_EQ(shown[i].active, expected[i].active) << expected[i].label;
        EXPECT_EQ(shown[i].submenu, expected[i].level == 0 && i != 14) << expected[i].label;
    }
    EXPECT_EQ(shown[14].shortcut, FL_ALT | 'q') << "Quit sits on the bar and needs Alt+Q spelled out";

    EnableMenuItem(app.menu, kCmdPcxMake, MF_ENABLED);
    EnableMenuItem(app.menu, kCmdBmpOpen, MF_GRAYED);
    shown = desktop_->shownMenu(window_);
    EXPECT_TRUE(shown[6].active) << "PCX Make, enabled";
    EXPECT_FALSE(shown[1].active) << "BMP Open, grayed";
    EXPECT_FALSE(shown[2].active) << "BMP Make, unchanged";
}

TEST_F(DesktopProgram, MnemonicsBecomeQueuedCommandsOfEnabledItemsOnly) {
    struct Case {
        const char* keys;
        UINT enableFirst;
        std::vector<UINT> commands;
    };
    const Case cases[] = {
        {"alt+q", 0, {kCmdQuit}},
        {"alt+b o", 0, {kCmdBmpOpen}},
        {"alt+p o", 0, {kCmdPcxOpen}},
        {"alt+f o", 0, {kCmdFlicOpen}},
        {"alt+b m Escape", 0, {}},  // Make is grayed: the popup stays open until Escape
        {"alt+f p Escape", 0, {}},
        {"alt+b m", kCmdBmpMake, {kCmdBmpMake}},
        {"alt+f f", kCmdFlicFrame, {kCmdFlicFrame}},
    };
    for (const Case& c : cases) {
        if (c.enableFirst) EnableMenuItem(app.menu, c.enableFirst, MF_ENABLED);
        serveUntilQuiet();
        guitest::focus(xid_);
        guitest::key(c.keys);
        auto got = collect(c.commands.empty() ? 1.0 : 5.0, WM_COMMAND);
        EXPECT_EQ(commandsIn(got), c.commands) << c.keys;
        EXPECT_TRUE(IsWindow(window_)) << "nothing was dispatched on the way";
    }
}

// --- the window manager's side ---------------------------------------------------------

TEST_F(DesktopProgram, ResizeGivesTheClientSizeBelowTheMenuBar) {
    int bar = barHeight();
    ASSERT_GT(bar, 10);
    for (auto [w, h] : {std::pair{500, 400}, std::pair{900, 650}}) {
        guitest::shell("xdotool windowsize " + std::to_string(xid_) + " " + std::to_string(w) + " " +
                       std::to_string(h));
        auto got = collect(5.0, WM_SIZE);
        ASSERT_FALSE(got.empty());
        ASSERT_EQ(got.back().message, WM_SIZE) << w << "x" << h;
        EXPECT_EQ(LOWORD(got.back().lParam), w);
        EXPECT_EQ(HIWORD(got.back().lParam), h - bar);
        RECT client;
        GetClientRect(window_, &client);
        EXPECT_EQ(client.right, w);
        EXPECT_EQ(client.bottom, h - bar);
        DispatchMessage(&got.back());
        EXPECT_EQ(app.clientWidth, w);
        EXPECT_EQ(app.clientHeight, h - bar);
    }
}

TEST_F(DesktopProgram, CloseRequestIsQueuedAndEndsTheProgramWhenServed) {
    guitest::askToClose(xid_);
    auto got = collect(5.0, WM_CLOSE);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().message, WM_CLOSE);
    EXPECT_TRUE(IsWindow(window_)) << "WM_CLOSE was queued, not dispatched";
    DispatchMessage(&got.back());
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ(RunMessageLoop(), 0);
    EXPECT_EQ(guitest::windowsNamed("Image File Demo", 0).size(), 0u) << "the X window went too";
}

// --- showing pastes ----------------------------------------------------------------------

struct Dib {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

// Four vertical bands of these colours over the whole client area.
void pasteBands(HWND window, const uint32_t (&rgb)[4]) {
    Dib dib{};
    dib.header.biSize = sizeof(BITMAPINFOHEADER);
    dib.header.biWidth = 4;
    dib.header.biHeight = 1;
    dib.header.biPlanes = 1;
    dib.header.biBitCount = 8;
    dib.header.biCompression = BI_RGB;
    for (int i = 0; i < 4; ++i)
        dib.colors[i] = {static_cast<BYTE>(rgb[i]), static_cast<BYTE>(rgb[i] >> 8),
                         static_cast<BYTE>(rgb[i] >> 16), 0};
    const uint8_t bits[4] = {0, 1, 2, 3};
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, 4, 1, bits,
                  reinterpret_cast<const BITMAPINFO*>(&dib), DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(window, dc);
}

// The colours of the four bands as the X server shows them, at each band's middle.
std::vector<uint32_t> shownBands(unsigned long xid, int barHeight, int clientWidth) {
    std::vector<uint32_t> out;
    auto shot = guitest::screenshot(xid);
    if (!shot) return out;
    for (int band = 0; band < 4; ++band)
        out.push_back(shot->at(clientWidth / 8 + band * clientWidth / 4, (barHeight + shot->height) / 2));
    return out;
}

TEST_F(DesktopProgram, EveryPasteReachesTheScreenWhileNoMessageIsServed) {
    const uint32_t frames[][4] = {{0xFF0000, 0x00FF00, 0x0000FF, 0x123456},
                                  {0x0000FF, 0x123456, 0xFF0000, 0x00FF00},
                                  {0xFEDCBA, 0x000000, 0xFFFFFF, 0x808080}};
    RECT client;
    GetClientRect(window_, &client);
    int bar = barHeight();
    // As the flic Play command does: paste after paste inside one command, with
    // nothing served in between; the screen must show each one.
    for (const auto& frame : frames) {
        pasteBands(window_, frame);
        EXPECT_EQ(shownBands(xid_, bar, client.right), std::vector<uint32_t>(frame, frame + 4));
    }
}

TEST_F(DesktopProgram, ExposureRedrawsFromTheSurfaceAndAsksForARepaint) {
    const uint32_t frame[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456};
    pasteBands(window_, frame);
    RECT client;
    GetClientRect(window_, &client);
    int bar = barHeight();
    ASSERT_TRUE(guitest::coverAndUncover(xid_));

    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE) && msg.message != WM_PAINT) {
        PeekMessage(&msg, 0, 0, 0, PM_REMOVE);
        if (msg.message != WM_PAINT) DispatchMessage(&msg);
    }
    ASSERT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) << "a repaint was pending already";
    bool repaintAsked = false;
    for (int i = 0; i < 40 && !repaintAsked; ++i) {
        desktop_->waitForInput(0.05);
        repaintAsked = PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE) && msg.message == WM_PAINT;
    }
    EXPECT_TRUE(repaintAsked);
    // Before the repaint is served, the display already shows the surface again.
    EXPECT_EQ(shownBands(xid_, bar, client.right), std::vector<uint32_t>(frame, frame + 4));
}

// --- the keyboard --------------------------------------------------------------------------

TEST_F(Desktop, KeyStateIsTheKeyboardsAtTheMomentOfTheCall) {
    struct Case {
        const char* xdotoolName;
        int virtualKey;
    };
    const Case cases[] = {{"Escape", 0x1B}, {"a", 'A'},       {"7", '7'},     {"Shift_R", 0x10},
                          {"F5", 0x74},     {"Left", 0x25},   {"space", 0x20}, {"Return", 0x0D},
                          {"Control_L", 0x11}};
    BYTE keys[256];
    for (const Case& c : cases) {
        // No event is served in between: the state is asked of the server each time.
        guitest::shell(std::string("xdotool keydown ") + c.xdotoolName);
        EXPECT_EQ(GetAsyncKeyState(c.virtualKey) & 0x8000, 0x8000) << c.xdotoolName;
        GetKeyboardState(keys);
        EXPECT_EQ(keys[c.virtualKey] & 0x80, 0x80) << c.xdotoolName;
        EXPECT_EQ(GetAsyncKeyState(c.virtualKey == 'A' ? 'B' : 'A') & 0x8000, 0) << c.xdotoolName;
        guitest::shell(std::string("xdotool keyup ") + c.xdotoolName);
        EXPECT_EQ(GetAsyncKeyState(c.virtualKey) & 0x8000, 0) << c.xdotoolName;
    }
    EXPECT_EQ(MapVirtualKey(1, 1), 0x1Bu) << "Escape is scan code 1";
}

// --- dialogs -------------------------------------------------------------------------------

bool containsColour(const std::string& ppmFile, uint32_t rgb) {
    std::ifstream in(ppmFile, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Past the short header, any aligned triple of this colour.
    for (size_t i = 15; i + 2 < data.size(); ++i)
        if ((uint32_t{static_cast<uint8_t>(data[i])} << 16 |
             uint32_t{static_cast<uint8_t>(data[i + 1])} << 8 | static_cast<uint8_t>(data[i + 2])) == rgb &&
            (data.size() - i) % 3 == 0)
            return true;
    return false;
}

TEST_F(DesktopProgram, MessageBoxShowsCaptionAndTheIconOfItsType) {
    struct Case {
        UINT type;
        const char* caption;
        uint32_t iconColour, otherColour;
    };
    const Case cases[] = {{MB_OK | MB_ICONSTOP, "Make Failed", 0xFF0000, 0x0000FF},
                          {MB_OK | MB_ICONINFORMATION, "PICTURE.BMP", 0x0000FF, 0xFF0000}};
    pwtest::TempFolder folder;
    for (const Case& c : cases) {
        std::string shot = folder.file("box.ppm");
        guitest::Child helper;
        ASSERT_TRUE(helper.startShell(guitest::answerScript(c.caption, "key Return", shot)));
        EXPECT_EQ(MessageBox(window_, "640 x 480 pixels\n256 colours", c.caption, c.type), IDOK);
        EXPECT_EQ(helper.waitForExit(20), std::optional<int>(0)) << "no box captioned " << c.caption;
        EXPECT_TRUE(containsColour(shot, c.iconColour)) << c.caption;
        EXPECT_FALSE(containsColour(shot, c.otherColour)) << c.caption;
    }
}

// No is the default, so that a stray Enter or Space replaces nothing; Y presses Yes.
TEST_F(DesktopProgram, OverwriteQuestionIsYesOnlyWhenYesIsPressed) {
    for (auto [keys, yes] : {std::pair{"key Return", false}, std::pair{"key space", false},
                             std::pair{"key Escape", false}, std::pair{"key y", true}}) {
        guitest::Child helper;
        ASSERT_TRUE(helper.startShell(guitest::answerScript("Save As", keys)));
        EXPECT_EQ(platform::backend().confirmOverwrite(window_, "/tmp/PICTURE.BMP"), yes) << keys;
        EXPECT_EQ(helper.waitForExit(20), std::optional<int>(0));
    }
}

TEST_F(DesktopProgram, OpenDialogTakesATypedNameAndGivesPathAndTitle) {
    pwtest::TempFolder folder;
    std::ofstream(folder.file("Mixed.Bmp")) << "x";
    std::string path = folder.file("Mixed.Bmp");
    // The chooser opens in the current folder, where the user types the name.
    pwtest::InFolder inside(folder.path());
    guitest::Child helper;
    ASSERT_TRUE(helper.startShell(guitest::typeAndConfirmScript("Open", "Mixed.Bmp")));
    char filter[] = "BMP files (*.BMP)\0*.BMP\0";
    char file[256] = "", title[16] = "";
    OPENFILENAME dialog{};
    dialog.lStructSize = 72;
    dialog.hwndOwner = window_;
    dialog.lpstrFilter = filter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    dialog.lpstrFileTitle = title;
    dialog.nMaxFileTitle = sizeof title;
    dialog.lpstrDefExt = "BMP";
    EXPECT_TRUE(GetOpenFileName(&dialog));
    EXPECT_EQ(helper.waitForExit(20), std::optional<int>(0));
    EXPECT_STREQ(file, path.c_str());
    EXPECT_STREQ(title, "Mixed.Bmp");
}

// The proposed name is filled in, the default extension added, and an existing file
// asked about once: by the platform, not a second time by FLTK's chooser.
TEST_F(DesktopProgram, SaveDialogProposesTheNameAndAsksOnceAboutAnExistingFile) {
    pwtest::TempFolder folder;
    std::ofstream(folder.file("PICTURE.BMP")) << "x";
    pwtest::InFolder inside(folder.path());
    // As proposed, or with the whole name and its extension typed over it (typed slowly,
    // so that a busy machine takes each key before the next). Typing only the extension
    // after the proposal raced the chooser's completion of "PICTURE" to the existing
    // PICTURE.BMP, which then took the typed ".BMP" after it.
    for (const char* typed : {"", "key ctrl+a type --delay 100 PICTURE.BMP"}) {
        std::string script = guitest::answerScript("Save As", std::string("key End ") + typed) +
                             guitest::untilDrawnScript() + "xdotool key Return; first=$id; " +
                             "for i in $(seq 200); do id=$(xdotool search --onlyvisible --name "
                             "'^Save As$' | grep -vx \"$first\" | head -1); [ -n \"$id\" ] && break;"
                             " sleep 0.05; done; [ -n \"$id\" ] || exit 4; " + guitest::untilDrawnScript() +
                             "xdotool windowfocus --sync $id; xdotool key y";
        guitest::Child helper;
        ASSERT_TRUE(helper.startShell(script));
        char file[256] = "PICTURE", title[16] = "";
        OPENFILENAME dialog{};
        dialog.lStructSize = 72;
        dialog.hwndOwner = window_;
        dialog.lpstrFile = file;
        dialog.nMaxFile = sizeof file;
        dialog.lpstrFileTitle = title;
        dialog.nMaxFileTitle = sizeof title;
        dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
        dialog.lpstrDefExt = "BMP";
        bool confirmed = GetSaveFileName(&dialog);
        EXPECT_EQ(helper.waitForExit(20), std::optional<int>(0)) << "typed: " << typed;
        EXPECT_TRUE(confirmed);
        EXPECT_STREQ(file, folder.file("PICTURE.BMP").c_str());
        EXPECT_STREQ(title, "PICTURE.BMP");
        // The dialog has ended: what it showed leaves the screen soon after.
        EXPECT_TRUE(noneShownWithin("^Save As$", 5))
            << "a second question or the chooser stayed open";
    }
}

// --- the two choosers, as people type into them ---------------------------------------------

struct ChooserCase {
    const char* name;
    bool desktops;  // the desktop's own (GTK) chooser, or FLTK's
};

void PrintTo(const ChooserCase& c, std::ostream* out) { *out << c.name; }

// The desktop's chooser where FLTK finds GTK (the one the program takes then, here too),
// and FLTK's own, which FLTK's setting chooses instead and the program takes without GTK.
class Choosers : public DesktopProgram, public ::testing::WithParamInterface<ChooserCase> {
protected:
    void SetUp() override {
        DesktopProgram::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Fl::option(Fl::OPTION_FNFC_USES_GTK, GetParam().desktops);
        if (GetParam().desktops && !platform::nativeChooserThere())
            GTEST_SKIP() << "FLTK finds no GTK here: the program takes FLTK's own chooser";
    }
    void TearDown() override {
        Fl::option(Fl::OPTION_FNFC_USES_GTK, true);
        DesktopProgram::TearDown();
    }
    // A scratch folder in the build tree, for the paths typed whole. Not under /tmp: the
    // machine's other programs change its entries all the time, and GTK 2's chooser
    // re-sorts its completion of a folder at each change, so that a path typed through
    // /tmp can keep it busy for minutes.
    static std::unique_ptr<pwtest::TempFolder> quietFolder() {
        const char* before = std::getenv("TMPDIR");
        const std::string saved = before ? before : "";
        setenv("TMPDIR", PW_BINARY_DIR, 1);
        auto folder = std::make_unique<pwtest::TempFolder>();
        if (before)
            setenv("TMPDIR", saved.c_str(), 1);
        else
            unsetenv("TMPDIR");
        return folder;
    }
    // The dialog's answer, with the helper typing `typed` into it over what it holds;
    // "" when the dialog was cancelled or the helper failed.
    std::string typedInto(bool save, const std::string& typed) {
        guitest::Child helper, watchdog;
        EXPECT_TRUE(helper.startShell(guitest::typeAndConfirmScript(save ? "Save As" : "Open", typed)));
        // A name the dialog does not take brings the chooser (or a box) back: after a
        // while Escape cancels whatever is up, so that the dialog ends.
        // (Short sleeps: one the shell left running when it is killed would hold the test's
        // output open.)
        EXPECT_TRUE(watchdog.startShell("for i in $(seq 120); do sleep 0.1; done; for round in 1 2 3 4 5; do for id in $(xdotool search --onlyvisible "
                                        "--name '^(Open|Save As)$'); do xdotool windowfocus --sync $id; "
                                        "xdotool key Escape; done; sleep 1; done"));
        char filter[] = "BMP files (*.BMP)\0*.BMP\0";
        char file[4096] = "pal8", title[256] = "";
        OPENFILENAME dialog{};
        dialog.lStructSize = 72;
        dialog.hwndOwner = window_;
        dialog.lpstrFilter = save ? nullptr : filter;
        dialog.lpstrFile = file;
        dialog.nMaxFile = sizeof file;
        dialog.lpstrFileTitle = title;
        dialog.nMaxFileTitle = sizeof title;
        dialog.Flags = save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : 0;
        dialog.lpstrDefExt = "BMP";
        if (!save) file[0] = 0;
        const BOOL chosen = save ? GetSaveFileName(&dialog) : GetOpenFileName(&dialog);
        EXPECT_EQ(helper.waitForExit(20), std::optional<int>(0)) << typed;
        return chosen ? file : "";
    }
};

// FLTK 1.3.8's own chooser garbled these ("frame 30" became a mix of folder names and
// letters, then "The folder does not exist.").
TEST_P(Choosers, SaveTakesANameTypedOverTheProposedOneOrAWholePath) {
    pwtest::TempFolder folder;
    const auto elsewhere = quietFolder();
    pwtest::InFolder inside(folder.path());
    struct Case {
        std::string typed, chosen;
    };
    const Case cases[] = {
        {"frame 30", folder.file("frame 30.BMP")},
        {"fr\xC3\xA9quence 30", folder.file("fr\xC3\xA9quence 30.BMP")},
        {elsewhere->file("other picture.bmp"), elsewhere->file("other picture.bmp")},
    };
    for (const Case& c : cases) EXPECT_EQ(typedInto(true, c.typed), c.chosen);
}

TEST_P(Choosers, OpenTakesATypedPathOfAnotherFolder) {
    pwtest::TempFolder folder;
    const auto elsewhere = quietFolder();
    std::ofstream(elsewhere->file("Far Away.bmp")) << "x";
    pwtest::InFolder inside(folder.path());
    EXPECT_EQ(typedInto(false, elsewhere->file("Far Away.bmp")), elsewhere->file("Far Away.bmp"));
}

INSTANTIATE_TEST_SUITE_P(Both, Choosers,
                         ::testing::Values(ChooserCase{"Desktops", true}, ChooserCase{"Fltks", false}),
                         [](const ::testing::TestParamInfo<ChooserCase>& p) { return std::string(p.param.name); });

// FLTK's chooser previews a file it cannot draw as its first bytes ("BM&$" for a BMP),
// which is every file of these formats; its Preview box is not offered.
TEST_F(DesktopProgram, FltksChooserOffersNoPreview) {
    Fl::option(Fl::OPTION_FNFC_USES_GTK, false);
    static int previewBoxes;
    previewBoxes = -1;
    // Looks at the chooser while it is up, then cancels it.
    Fl::add_timeout(1.0, [](void*) {
        for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
            if (!w->label() || std::strcmp(w->label(), "Open") != 0) continue;
            previewBoxes = 0;
            Fl_Widget* cancel = nullptr;
            std::function<void(Fl_Group*)> walk = [&](Fl_Group* group) {
                for (int i = 0; i < group->children(); ++i) {
                    Fl_Widget* child = group->child(i);
                    const char* label = child->label() ? child->label() : "";
                    if (dynamic_cast<Fl_Check_Button*>(child) && child->visible() &&
                        std::strcmp(label, Fl_File_Chooser::preview_label) == 0)
                        ++previewBoxes;
                    if (std::strcmp(label, fl_cancel) == 0) cancel = child;
                    if (Fl_Group* inner = child->as_group()) walk(inner);
                }
            };
            walk(w);
            if (cancel) cancel->do_callback();
            return;  // the chooser is gone, and with it the place in the window list
        }
    });
    char file[256] = "";
    OPENFILENAME dialog{};
    dialog.lStructSize = 72;
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    EXPECT_FALSE(GetOpenFileName(&dialog));
    Fl::option(Fl::OPTION_FNFC_USES_GTK, true);
    EXPECT_EQ(previewBoxes, 0) << "-1: no chooser came";
}

// The chooser's filter for the dialogs' patterns finds the same names in any case.
TEST(DesktopFilter, PatternsMatchInAnyLetterCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.BMP", "picture.bmp", true},  {"*.BMP", "PICTURE.BMP", true},
        {"*.BMP", "Picture.bMp", true},  {"*.BMP", "picture.pcx", false},
        {"*.BMP", "bmp", false},         {"*.PCX", "a.Pcx", true},
        {"*.FLI;*.FLC", "a.fli", true},  {"*.FLI;*.FLC", "B.FLC", true},
        {"*.FLI;*.FLC", "c.Flc", true},  {"*.FLI;*.FLC", "d.flic", false},
        {"*.FLI;*.FLC", "e.bmp", false}, {"*.FLI; *.FLC", "f.FlC", true},
    };
    for (const Case& c : cases) {
        std::string filter = platform::caseFreePattern(c.pattern);
        EXPECT_EQ(fl_filename_match(c.name, filter.c_str()) != 0, c.matches)
            << c.pattern << " as " << filter << " on " << c.name;
    }
}

}  // namespace
