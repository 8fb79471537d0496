// SPDX-License-Identifier: MIT
// The kit's animated GIF reader on GIFs made with giflib: frames composed on one screen
// keep each colour's entry while it shows, a screen of more than 256 colours is refused
// at the frame that makes it, and a frame needs a buffer of the screen's size.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/flic_env.h"

namespace {

constexpr int kW = 32, kH = 16;

ColorMapObject* mapOf(const PwColorTable& t) {
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    for (int i = 0; i < 256; ++i) map->Colors[i] = {t.colors[i].red, t.colors[i].green, t.colors[i].blue};
    return map;
}

// A GIF of two frames, made with giflib: first the whole 32 x 16 screen, pixel (x, y) of
// entry (y * 32 + x) % 256 of table first; then over the left half alone, with table
// second of its own, pixel (x, y) of entry y * 16 + x.
std::string twoFrameGif(pwtest::FlicKit& kit, const PwColorTable& first, const PwColorTable& second) {
    const std::string path = kit.env.folder.file("two.gif");
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    EXPECT_NE(gif, nullptr);
    ColorMapObject* global = mapOf(first);
    ColorMapObject* local = mapOf(second);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, kW, kH, 8, 0, global);
    std::vector<GifPixelType> row(kW);
    EGifPutImageDesc(gif, 0, 0, kW, kH, false, nullptr);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) row[size_t(x)] = static_cast<GifPixelType>(y * kW + x);
        EGifPutLine(gif, row.data(), kW);
    }
    EGifPutImageDesc(gif, 0, 0, kW / 2, kH, false, local);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW / 2; ++x) row[size_t(x)] = static_cast<GifPixelType>(y * kW / 2 + x);
        EGifPutLine(gif, row.data(), kW / 2);
    }
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    GifFreeMapObject(global);
    GifFreeMapObject(local);
    return path;
}

PwColorTable table(uint8_t green, uint8_t blue) {
    PwColorTable t{0, 256, {}};
    for (int i = 0; i < 256; ++i) t.colors[i] = {static_cast<uint8_t>(i), green, blue};
    return t;
}

ColorTriple shown(const pwtest::FlicKit& kit, const PwColorTable& t, int x, int y) { return t.colors[kit.pixel(x, y)]; }

TEST(GifReader, ColoursKeepTheirEntriesAcrossFramesWhileTheyShow) {
    pwtest::FlicKit kit(kW, kH);
    // The second frame shows colours of the first table only: the right half keeps its
    // entries, the left half's colours are among them.
    const PwColorTable a = table(0, 0);
    PwColorTable again = a;
    for (int i = 0; i < 256; ++i) again.colors[i] = a.colors[(i + 16) % 256];
    const std::string path = twoFrameGif(kit, a, again);
    PwGifReader* gif = nullptr;
    ASSERT_EQ(pwGifOpen(path.c_str(), &gif), PW_OK);
    EXPECT_EQ(pwGifFrames(gif), 2);
    EXPECT_EQ(pwGifDelay(gif, 1), 10) << "no delay given: shown as viewers show it";
    PwColorTable t;
    ASSERT_EQ(pwGifNextFrame(gif, &t), PW_OK);
    const uint8_t right = kit.pixel(20, 3);
    EXPECT_EQ(shown(kit, t, 20, 3), a.colors[(3 * kW + 20) % 256]);
    ASSERT_EQ(pwGifNextFrame(gif, &t), PW_OK);
    EXPECT_EQ(kit.pixel(20, 3), right) << "an unchanged pixel keeps its entry";
    EXPECT_EQ(shown(kit, t, 5, 2), again.colors[2 * kW / 2 + 5]);
    EXPECT_EQ(pwGifNextFrame(gif, &t), PW_MAKE_FAILED) << "no frame left";
    pwGifClose(gif);
}

TEST(GifReader, AScreenOfMoreThan256ColoursIsRefusedAtItsFrame) {
    pwtest::FlicKit kit(kW, kH);
    const std::string path = twoFrameGif(kit, table(0, 0), table(1, 1));
    PwGifReader* gif = nullptr;
    ASSERT_EQ(pwGifOpen(path.c_str(), &gif), PW_OK);
    PwColorTable t;
    EXPECT_EQ(pwGifNextFrame(gif, &t), PW_OK);
    // 256 new colours on the left beside 128 old ones on the right.
    EXPECT_EQ(pwGifNextFrame(gif, &t), PW_GIF_TOO_MANY_COLORS);
    pwGifClose(gif);
}

TEST(GifReader, AFrameNeedsABufferOfTheScreensSize) {
    pwtest::FlicKit kit(kW, kH);
    const std::string path = twoFrameGif(kit, table(0, 0), table(0, 0));
    const int16_t small = pwBufferCreate(kW, kH - 1);
    ASSERT_GE(small, 0);
    ASSERT_EQ(pwBufferOpen(small), PW_OK);
    PwGifReader* gif = nullptr;
    ASSERT_EQ(pwGifOpen(path.c_str(), &gif), PW_OK);
    PwColorTable t;
    EXPECT_EQ(pwGifNextFrame(gif, &t), PW_MAKE_FAILED);
    pwGifClose(gif);
    pwBufferClose();
    pwBufferFree(small);
    EXPECT_EQ(pwGifOpen(kit.env.folder.file("missing.gif").c_str(), &gif), PW_CANNOT_OPEN);
    EXPECT_EQ(gif, nullptr);
}

}  // namespace

namespace {

// A GIF that cannot be read whole is refused at the start, with the reason of the core's
// GIF reading (a file that cannot be opened, or read at all, in giflib's words, as the
// kit always told it), and leaves no file open.
TEST(GifReader, RefusesAFileThatCannotBeReadWholeWithItsReason) {
    pwtest::FlicKit kit(kW, kH);
    const std::string whole = twoFrameGif(kit, table(0, 0), table(0, 0));
    std::ifstream in(whole, std::ios::binary);
    const pwtest::flic::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string text = "just text, nothing else here\n";
    std::filesystem::create_directory(kit.env.folder.file("folder.gif"));
    const struct {
        std::string path;
        int16_t result;
        const char* reason;
    } cases[] = {
        {kit.save("cut.gif", pwtest::flic::Bytes(bytes.begin(), bytes.end() - 40)), PW_NOT_THIS_FORMAT,
         "the data ends in frame 2"},
        {kit.save("no-trailer.gif", pwtest::flic::Bytes(bytes.begin(), bytes.end() - 1)), PW_NOT_THIS_FORMAT,
         "the data ends before frame 3"},
        {kit.save("text.gif", pwtest::flic::Bytes(text.begin(), text.end())), PW_NOT_THIS_FORMAT, "not in GIF format"},
        {kit.env.folder.file("missing.gif"), PW_CANNOT_OPEN, "Failed to open"},
        {kit.env.folder.file("folder.gif"), PW_NOT_THIS_FORMAT, "Failed to read"},
    };
    const int open = pwtest::openFileCount();
    for (const auto& c : cases) {
        PwGifReader* gif = nullptr;
        EXPECT_EQ(pwGifOpen(c.path.c_str(), &gif), c.result) << c.path;
        EXPECT_EQ(gif, nullptr) << c.path;
        EXPECT_NE(std::string(pwGifReadError()).find(c.reason), std::string::npos)
            << c.path << ": " << pwGifReadError();
        EXPECT_EQ(std::string(pwGifReadError()).find("GIF: "), std::string::npos) << pwGifReadError();
    }
    EXPECT_EQ(pwtest::openFileCount(), open);
}

}  // namespace
