// SPDX-License-Identifier: MIT
// Grey and true-colour PNGs: decoded at full colour and fitted as a true-colour BMP is;
// a picture of few colours comes back exactly, clipped where it lands, and a cut file
// keeps the rows it holds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/bmp_fixture.h"
#include "support/bmp_pillow.h"
#include "support/headless_env.h"
#include "support/pcx_reference.h"
#include "support/test_names.h"

namespace {

constexpr int kWidth = 20, kHeight = 10;

// The picture every file holds: 200 colours, or 200 grey levels (a row's pattern repeats
// every kHeight rows in the tall file).
uint32_t colourAt(int x, int y) {
    y %= kHeight;
    return (uint32_t(x * 12) << 16) | (uint32_t(y * 25) << 8) | uint32_t((x * 7 + y * 31) % 256);
}
uint32_t greyAt(int x, int y) {
    const auto v = uint32_t(x + kWidth * (y % kHeight));
    return v * 0x010101u;
}

// Pillow writes the 8-bit forms and 16-bit grey; 16-bit RGB and the interlaced file
// (which Pillow does not write) are put together here. The alpha and the low bytes of
// 16-bit samples vary so that dropping them is what makes the picture exact.
const char* kWrites = R"(
import sys, struct, zlib
from PIL import Image
out = sys.argv[1]
W, H = 20, 10
def rgb(x, y):
    y %= H
    return (x * 12, y * 25, (x * 7 + y * 31) % 256)
def grey(x, y):
    return x + W * (y % H)
def pixels(f, h=H):
    return [f(x, y) for y in range(h) for x in range(W)]
Image.frombytes('RGB', (W, H), bytes(c for p in pixels(rgb) for c in p)).save(out + '/rgb.png')
Image.frombytes('RGBA', (W, H), bytes(c for y in range(H) for x in range(W) for c in rgb(x, y) + ((x * 13 + y) % 256,))).save(out + '/rgba.png')
Image.frombytes('L', (W, H), bytes(pixels(grey))).save(out + '/grey.png')
Image.frombytes('LA', (W, H), bytes(c for y in range(H) for x in range(W) for c in (grey(x, y), x * 9))).save(out + '/greya.png')
Image.frombytes('I;16', (W, H), b''.join(struct.pack('<H', grey(x, y) * 256 + (x * y) % 256) for y in range(H) for x in range(W))).save(out + '/grey16.png')
Image.frombytes('RGB', (W, 400), bytes(c for p in pixels(rgb, 400) for c in p)).save(out + '/tall.png', compress_level=0)
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
def png(path, depth, interlaced, sample):
    def line(y, xs):
        return b'\0' + b''.join(sample(x, y) for x in xs)
    if interlaced:
        passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
        raw = b''.join(line(y, range(x0, W, dx)) for x0, y0, dx, dy in passes if x0 < W for y in range(y0, H, dy))
    else:
        raw = b''.join(line(y, range(W)) for y in range(H))
    head = struct.pack('>IIBBBBB', W, H, depth, 2, 0, 0, 1 if interlaced else 0)
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', head) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
png(out + '/rgb16.png', 16, False, lambda x, y: b''.join(struct.pack('>H', c * 256 + (x + y) % 256) for c in rgb(x, y)))
png(out + '/interlaced.png', 8, True, lambda x, y: bytes(rgb(x, y)))
)";

struct Form {
    const char* name;
    const char* file;
    bool grey;
    int32_t colours;  // as Info counts them
};

class PngTrueColor : public ::testing::TestWithParam<Form> {
protected:
    void SetUp() override { env.bindKit(); }
    void TearDown() override { drop(); }
    std::string file(const std::string& name) {
        if (!wrote) wrote = pwtest::runPython(kWrites, {env.folder.path().string()});
        EXPECT_TRUE(wrote) << "Pillow did not write its files";
        return env.folder.file(name);
    }
    // A fresh w x h buffer filled with 0xEE.
    void open(int w, int h) {
        drop();
        handle = pwBufferCreate(uint16_t(w), uint16_t(h));
        ASSERT_EQ(pwBufferOpen(handle), PW_OK);
        pwBufferColors();
        std::memset(pwState.bits, 0xEE, pwState.pixelCount);
    }
    void drop() {
        if (handle < 0) return;
        pwBufferClose();
        pwBufferFree(handle);
        handle = -1;
    }
    pwtest::Headless env;
    int16_t handle = -1;
    bool wrote = false;
};

TEST_P(PngTrueColor, FewColoursComeBackExactlyWholeAndClipped) {
    PW_NEED_PILLOW();
    const Form& form = GetParam();
    const std::string path = file(form.file);
    auto want = [&](int x, int y) { return form.grey ? greyAt(x, y) : colourAt(x, y); };
    int16_t w = 0, h = 0;
    EXPECT_EQ(pwPngSize(path.c_str(), &w, &h), PW_OK);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    EXPECT_EQ(pwPngTrueColors(path.c_str()), form.colours);

    open(kWidth, kHeight);
    ASSERT_EQ(pwShowPng(path.c_str(), 0), PW_OK) << pwPngError();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(pwtest::bufferColor(x, y), want(x, y)) << "at " << x << "," << y;

    // At the cursor, up and left of the buffer's corner, and past its right and bottom.
    open(12, 6);
    pwState.cursorX = -3;
    pwState.cursorY = -2;
    ASSERT_EQ(pwShowPng(path.c_str(), PW_AT_CURSOR), PW_OK) << pwPngError();
    pwState.cursorX = pwState.cursorY = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(pwtest::bufferColor(x, y), want(x + 3, y + 2)) << "at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Forms, PngTrueColor,
                         ::testing::Values(Form{"RGB", "rgb.png", false, 16777216},
                                           Form{"RGBA with its alpha dropped", "rgba.png", false, 16777216},
                                           Form{"RGB of 16 bits cut to 8", "rgb16.png", false, 16777216},
                                           Form{"interlaced RGB", "interlaced.png", false, 16777216},
                                           Form{"grey", "grey.png", true, 256},
                                           Form{"grey with alpha dropped", "greya.png", true, 256},
                                           Form{"grey of 16 bits cut to 8", "grey16.png", true, 256}),
                         pwtest::NameField{});

// A true-colour file cut short keeps the rows it held, fitted, and black below; one cut
// inside its header is refused with the buffer untouched.
TEST_F(PngTrueColor, ACutFileKeepsItsDecodedRowsAndACutHeaderIsRefused) {
    PW_NEED_PILLOW();
    const std::vector<uint8_t> whole = pwtest::readBytes(file("tall.png"));
    const std::string cut = env.folder.file("cut.png");
    pwtest::writeBytes(cut, std::vector<uint8_t>(whole.begin(), whole.begin() + long(whole.size() / 2)));
    open(kWidth, 400);
    EXPECT_EQ(pwShowPng(cut.c_str(), 0), PW_SHOW_NOT_THIS_FORMAT);
    EXPECT_STREQ(pwPngError(), "the file ends early");
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(pwtest::bufferColor(x, y), colourAt(x, y)) << "at " << x << "," << y;
    for (int x = 0; x < kWidth; ++x) EXPECT_EQ(pwtest::bufferColor(x, 399), 0u) << x;

    pwtest::writeBytes(cut, std::vector<uint8_t>(whole.begin(), whole.begin() + 20));
    open(kWidth, kHeight);
    EXPECT_EQ(pwShowPng(cut.c_str(), 0), PW_SHOW_NOT_THIS_FORMAT);
    for (uint32_t p = 0; p < pwState.pixelCount; ++p) ASSERT_EQ(pwState.bits[p], 0xEE) << p;
}

// An indexed PNG has no colours of its own to count.
TEST_F(PngTrueColor, AnIndexedFileCountsNoTrueColours) {
    PW_NEED_PILLOW();
    const std::string path = env.folder.file("p.png");
    ASSERT_TRUE(pwtest::runPython("import sys\nfrom PIL import Image\nImage.new('P', (3, 2), 1).save(sys.argv[1])\n",
                                  {path}));
    EXPECT_EQ(pwPngTrueColors(path.c_str()), 0);
    EXPECT_EQ(pwPngTrueColors(env.folder.file("missing.png").c_str()), PW_CANNOT_OPEN);
}

}  // namespace
