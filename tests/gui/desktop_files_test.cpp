// SPDX-License-Identifier: MIT
// What `cmake --install` puts on the desktop, checked with the desktop's own tools: the
// entry that desktop-file-validate passes and that opens the three formats with
// `pwimage %F`, its icon, and the MIME package by which a flic without its extension is
// told apart, through update-mime-database and xdg-mime.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "support/bmp_pillow.h"
#include "support/flic_writer.h"
#include "support/headless_env.h"
#include "x_session.h"

namespace {

bool haveTool(const std::string& tool) {
    return guitest::shell("command -v " + tool + " >/dev/null 2>&1 && echo yes") == "yes\n";
}

#define PW_NEED_TOOL(tool) \
    if (!haveTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)"

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// One installation for the whole program, into a scratch prefix.
class InstalledDesktopFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = new pwtest::TempFolder;
        installed_ = guitest::shell(quoted(PW_CMAKE_COMMAND) + " --install " + quoted(PW_BINARY_DIR) +
                                    " --prefix " + quoted(prefix_->path().string()) + " >/dev/null 2>&1; echo $?") ==
                     "0\n";
    }
    static void TearDownTestSuite() {
        delete prefix_;
        prefix_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(installed_) << "cmake --install failed"; }
    static std::string installed(const std::string& path) { return prefix_->file(path); }

    static pwtest::TempFolder* prefix_;
    static bool installed_;
};

pwtest::TempFolder* InstalledDesktopFiles::prefix_ = nullptr;
bool InstalledDesktopFiles::installed_ = false;

// The value of a key of the entry's group, or "" when it is not there.
std::string entryValue(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

std::set<std::string> listOf(const std::string& value) {
    std::set<std::string> out;
    std::stringstream items(value);
    for (std::string item; std::getline(items, item, ';');)
        if (!item.empty()) out.insert(item);
    return out;
}

TEST_F(InstalledDesktopFiles, TheEntryPassesDesktopFileValidateAndHandsFilesToPwimage) {
    PW_NEED_TOOL("desktop-file-validate");
    const std::string entry = installed("share/applications/pwimage.desktop");
    const std::string out = guitest::shell("desktop-file-validate " + quoted(entry) + " 2>&1; echo status $?");
    EXPECT_EQ(out, "status 0\n") << "no error, warning or hint";
    EXPECT_EQ(entryValue(entry, "Exec"), "pwimage %F");
    const std::set<std::string> types = {"image/bmp",   "image/x-bmp", "image/vnd.zbrush.pcx", "image/x-pcx",
                                         "video/x-flic", "video/x-fli", "video/fli"};
    EXPECT_EQ(listOf(entryValue(entry, "MimeType")), types);
    EXPECT_EQ(entryValue(entry, "Icon"), "pwimage");
}

TEST_F(InstalledDesktopFiles, TheIconIsAnSvgAndTheSameDrawingAt48Pixels) {
    PW_NEED_PILLOW();
    const std::string svg = installed("share/icons/hicolor/scalable/apps/pwimage.svg");
    const std::string png = installed("share/icons/hicolor/48x48/apps/pwimage.png");
    ASSERT_TRUE(std::filesystem::exists(svg));
    const pwtest::PillowPicture icon = pwtest::pillowDecode({png}).front();
    ASSERT_TRUE(icon.ok) << png;
    EXPECT_EQ(icon.width, 48);
    EXPECT_EQ(icon.height, 48);
    PW_NEED_TOOL("rsvg-convert");
    pwtest::TempFolder scratch;
    const std::string rendered = scratch.file("rendered.png");
    guitest::shell("rsvg-convert -w 48 -h 48 " + quoted(svg) + " -o " + quoted(rendered));
    const pwtest::PillowPicture fresh = pwtest::pillowDecode({rendered}).front();
    ASSERT_TRUE(fresh.ok && fresh.width == 48 && fresh.height == 48) << "rsvg-convert did not render the SVG";
    // Within a few levels, for another renderer's rounding at the edges.
    int worst = 0;
    for (size_t i = 0; i < icon.rgb.size(); ++i) worst = std::max(worst, std::abs(icon.rgb[i] - fresh.rgb[i]));
    EXPECT_LE(worst, 24) << "the PNG is not the SVG as it draws now: render it again";
}

// xdg-mime asks the desktop's tool; for GNOME that is gio, which reads the shared MIME
// database of XDG_DATA_DIRS (without a desktop it asks file(1), which knows nothing of
// that database).
TEST_F(InstalledDesktopFiles, AFlicWithoutItsExtensionIsAFlicToTheMimeDatabase) {
    PW_NEED_TOOL("update-mime-database");
    PW_NEED_TOOL("xdg-mime");
    PW_NEED_TOOL("gio");
    // The installed folder first, as a user's XDG_DATA_DIRS would name it.
    const std::string dataDirs = "XDG_DATA_DIRS=" + quoted(installed("share") + ":/usr/share");
    ASSERT_EQ(guitest::shell("env " + dataDirs + " update-mime-database " + quoted(installed("share/mime")) +
                             " 2>&1; echo status $?"),
              "status 0\n");
    using namespace pwtest::flic;
    pwtest::TempFolder files;
    const Bytes oneFrame = frame({chunk(13, {})});  // a frame that clears the picture
    save(files.file("anim"), file(header(kFli, 1, 8, 6, 5), {oneFrame}));
    save(files.file("movie"), file(header(kFlc, 1, 8, 6, 70), {oneFrame}));
    std::ofstream(files.file("notes")) << "not a flic at all\n";
    struct Case {
        const char* name;
        const char* type;
    };
    for (const Case& c : {Case{"anim", "video/x-flic"}, Case{"movie", "video/x-flic"}, Case{"notes", "text/plain"}}) {
        const std::string type = guitest::shell(
            "env XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME=" + quoted(files.file("no-user-data")) + " " + dataDirs +
            " xdg-mime query filetype " + quoted(files.file(c.name)) + " 2>/dev/null");
        EXPECT_EQ(type, std::string(c.type) + "\n") << c.name;
    }
}

}  // namespace
