// SPDX-License-Identifier: MIT
// pwResetState puts back the kit of program start, the tables the codecs keep between
// calls included. Each case does work that leaves its mark on those tables, resets, and
// then asks the kit something whose answer depends on them; the answer must be the one a
// fresh process gives, got from a death-test child that runs the question first thing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/test_hooks.h"
#include "support/bmp_fixture.h"
#include "support/flic_writer.h"
#include "support/headless_env.h"

namespace {

namespace flic = pwtest::flic;
using Bytes = std::vector<uint8_t>;

LRESULT plainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

std::filesystem::path made(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    return folder;
}

// The program's start-up of the kit on a headless screen, with a 16 x 8 buffer open,
// and no reset of its own: in the child it meets the kit exactly as the process began.
// Bound as the fuzz targets bind, since the tests' Headless would reset the kit first.
class StartedKit {
public:
    // The current and the system folder are an empty scratch folder: no WinG is found.
    StartedKit() : inFolder_(made(folder.path() / "cwd")) {
        platform::setSystemDirectory((folder.path() / "cwd").string());
        session_.useHeadless(24, 64, 48);
        WNDCLASS cls{};
        cls.lpfnWndProc = &plainProc;
        cls.lpszClassName = "PwResetTest";
        RegisterClass(&cls);
        HWND window = CreateWindow("PwResetTest", "reset", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, 0, nullptr);
        pwSetDC(GetDC(window));
        pwRealize(pwDefaultPalette());
        pwInit();
        buffer_ = pwBufferCreate(16, 8);
        pwBufferOpen(buffer_);
        pwBufferColors();
    }
    ~StartedKit() {
        pwBufferClose();
        pwBufferFree(buffer_);
        pwShutdown();
    }
    std::string save(const std::string& name, const Bytes& bytes) const {
        const std::string path = folder.file(name);
        pwtest::writeBytes(path, bytes);
        return path;
    }

    pwtest::TempFolder folder;

private:
    platform::Session session_;
    pwtest::InFolder inFolder_;
    int16_t buffer_ = -1;
};

Bytes bytesOf(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    return Bytes(b, b + n);
}

Bytes paletteEntries(int first, int last) {
    Bytes out;
    for (int i = first; i <= last; ++i) {
        const PALETTEENTRY& e = pwState.logPalette.palPalEntry[i];
        out.insert(out.end(), {e.peRed, e.peGreen, e.peBlue, e.peFlags});
    }
    return out;
}

Bytes bufferPixels() { return bytesOf(pwState.bits, pwState.pixelCount); }

// An 8-bit 4 x 2 BMP whose table holds `colors` entries.
std::string eightBitBmp(const StartedKit& kit, int colors) {
    pwtest::BmpFixture f;
    f.width = 4;
    f.height = 2;
    f.colors = pwtest::distinctColors(colors);
    f.pixels = pwtest::indices(4, 2, [](int x, int y) { return (x + y) % 2; });
    return kit.save("colors" + std::to_string(colors) + ".bmp", f.bytes());
}

// A one-frame 4 x 2 flic: an optional palette chunk of 8-bit colours from entry 0, then
// a literal picture of the values 0 to 7.
std::string oneFrameFlic(const StartedKit& kit, const std::string& name, int paletteColors) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < paletteColors; ++i) rgb.insert(rgb.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)});
    const Bytes literal = flic::chunk(16, Bytes{0, 1, 2, 3, 4, 5, 6, 7});
    const Bytes frame = paletteColors ? flic::frame({flic::chunk(4, flic::colors({{0, rgb}})), literal})
                                      : flic::frame({literal});
    const std::string path = kit.folder.file(name);
    flic::save(path, flic::file(flic::header(flic::kFli, 1, 4, 2), {frame}));
    return path;
}

void playOneFrame(const std::string& path) {
    FlicContext ctx{};
    if (pwFlicOpen(path.c_str(), &ctx) != PW_OK) return;
    pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY);
    pwFlicClose(&ctx);
}

struct ResetCase {
    const char* name;
    void (*leave)(const StartedKit&);  // work that marks the tables
    Bytes (*ask)(const StartedKit&);   // a question whose answer depends on them
};
void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.name; }

// The answer and the table of pwShownColors.
Bytes shownColors() {
    PwColorTable table{};
    const int16_t result = pwShownColors(&table);
    Bytes out = bytesOf(&result, sizeof result);
    const Bytes kept = bytesOf(&table, sizeof table);
    out.insert(out.end(), kept.begin(), kept.end());
    return out;
}

const ResetCase kCases[] = {
    // The BMP display keeps its colours; a file with a short table shows the rest.
    {"BmpColoursAFileDoesNotSupply",
     [](const StartedKit& kit) { pwShowBmp(eightBitBmp(kit, 256).c_str(), PW_NO_REDUCTION); },
     [](const StartedKit& kit) {
         pwShowBmp(eightBitBmp(kit, 2).c_str(), PW_NO_REDUCTION);
         return paletteEntries(10, 245);
     }},
    // The exact writers' table of the picture last shown: none at start.
    {"TheShownPicturesColourTable",
     [](const StartedKit& kit) { pwShowBmp(eightBitBmp(kit, 256).c_str(), PW_NO_REDUCTION); },
     [](const StartedKit&) { return shownColors(); }},
    // The reason libpng gave for the last refusal: none at start.
    {"ThePngLibrarysLastReason",
     [](const StartedKit& kit) { pwPngSize(kit.save("not.png", Bytes(100, 'x')).c_str(), nullptr, nullptr); },
     [](const StartedKit&) {
         const char* reason = pwPngError();
         return bytesOf(reason, std::strlen(reason) + 1);
     }},
    {"FlicPaletteAndTranslationTables",
     [](const StartedKit& kit) { playOneFrame(oneFrameFlic(kit, "palette.fli", 256)); },
     [](const StartedKit&) {
         Bytes out = bytesOf(flicPalette, sizeof flicPalette);
         const Bytes remap = bytesOf(flicRemap, sizeof flicRemap);
         out.insert(out.end(), remap.begin(), remap.end());
         return out;
     }},
    // A flic that brings no palette of its own, and one that sets four colours and has
    // the other 252 merged with those the player already holds.
    {"FlicFramesThatLeanOnTheKeptPalette",
     [](const StartedKit& kit) { playOneFrame(oneFrameFlic(kit, "palette.fli", 256)); },
     [](const StartedKit& kit) {
         playOneFrame(oneFrameFlic(kit, "bare.fli", 0));
         Bytes out = bufferPixels();
         playOneFrame(oneFrameFlic(kit, "four.fli", 4));
         const Bytes after = bufferPixels(), palette = paletteEntries(10, 245);
         out.insert(out.end(), after.begin(), after.end());
         out.insert(out.end(), palette.begin(), palette.end());
         return out;
     }},
};

std::filesystem::path answerFile(pid_t parent, const char* name) {
    return std::filesystem::temp_directory_path() / ("pwreset-" + std::to_string(parent) + "-" + name);
}

class KitReset : public ::testing::TestWithParam<ResetCase> {};

TEST_P(KitReset, GivesTheAnswersOfAFreshProcess) {
    const ResetCase& c = GetParam();
    // The child runs this test again from the top in a new process; the question is the
    // first thing it does, so it meets the kit as the process started it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            {
                StartedKit kit;
                const Bytes answer = c.ask(kit);
                std::ofstream(answerFile(getppid(), c.name), std::ios::binary)
                    .write(reinterpret_cast<const char*>(answer.data()), static_cast<std::streamsize>(answer.size()));
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream in(answerFile(getpid(), c.name), std::ios::binary);
    const Bytes fresh((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(answerFile(getpid(), c.name));
    ASSERT_FALSE(fresh.empty()) << "the fresh process gave no answer";

    { StartedKit kit; c.leave(kit); }
    pwResetState();
    StartedKit kit;
    EXPECT_EQ(c.ask(kit), fresh);
    // Without the reset the same work changes the answer, so the case shows something.
    c.leave(kit);
    EXPECT_NE(c.ask(kit), fresh);
}

INSTANTIATE_TEST_SUITE_P(Tables, KitReset, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ResetCase>& p) { return std::string(p.param.name); });

}  // namespace
