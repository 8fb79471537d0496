// SPDX-License-Identifier: MIT
#include "headless_env.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/test_hooks.h"

namespace pwtest {

// Sets up the surroundings of a test and takes them down again: scratch folder, current folder,
// system folder and a window for the kit. Headless makes its system and cwd folders inside a
// TempFolder and enters cwd through an InFolder, which goes back when destroyed. bindKit makes the
// window that shown and allShown read, so it comes before them. The current folder belongs to the
// whole process, so nested InFolder objects must end in reverse order.
void resetKit() { pwResetState(); }

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pwtest-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp replaces the X characters in place, so it needs a writable array with a closing
    // zero.
    name.push_back(0);
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a scratch folder");
    path_ = name.data();
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // A test may have taken rights away from the folder, and without them its contents could not
    // be deleted. Errors go into a variable because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

InFolder::InFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
    // Throws when the folder cannot be entered; the current folder is then unchanged, and no
    // destructor has to restore it.
    std::filesystem::current_path(folder);
}

InFolder::~InFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

namespace {
LRESULT plainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }
}  // namespace

Headless::Headless(int depth, bool wing, int clientWidth, int clientHeight)
    : program_(depth, clientWidth, clientHeight) {
    std::filesystem::create_directory(folder.path() / "system");
    platform::setSystemDirectory((folder.path() / "system").string());
    std::filesystem::create_directory(folder.path() / "cwd");
    if (wing) std::ofstream(folder.path() / "cwd" / "WING.DLL") << "not a real module";
    inFolder_ = std::make_unique<InFolder>(folder.path() / "cwd");
}

Headless::~Headless() = default;

HWND Headless::bindKit() {
    WNDCLASS cls{};
    cls.style = CS_HREDRAW | CS_VREDRAW;
    cls.lpfnWndProc = &plainProc;
    cls.hbrBackground = GetStockObject(WHITE_BRUSH);
    cls.lpszClassName = "PwTest";
    RegisterClass(&cls);
    window_ = CreateWindow("PwTest", "test", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, 0, nullptr);
    pwSetDC(GetDC(window_));
    palette_ = pwDefaultPalette();
    pwRealize(palette_);
    pwInit();
    return window_;
}

uint32_t Headless::shown(int x, int y) const { return platform::shownColor(window_, x, y); }

bool Headless::allShown(uint32_t rgb) const {
    const platform::Surface* s = platform::windowSurface(window_);
    // A window without a surface counts as not showing the colour.
    if (!s) return false;
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x)
            if (platform::shownColor(window_, x, y) != rgb) return false;
    return true;
}

std::string corpusDir() {
    const char* env = std::getenv("PW_CORPUS_DIR");
    // An empty environment variable counts as unset and falls back to the path compiled in.
    std::string dir = env && *env ? env : PW_CORPUS_DIR;
    return std::filesystem::is_directory(dir) ? dir : std::string();
}

}  // namespace pwtest
