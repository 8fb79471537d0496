// SPDX-License-Identifier: MIT
// The three decoders place and clip a picture by one rule: the same 5 x 3 picture as a
// BMP, a PCX and a flic lands on the same pixels of an 8 x 4 buffer wherever the
// graphics cursor puts it, partly or wholly outside the buffer included.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/bmp_fixture.h"
#include "support/flic_env.h"
#include "support/pcx_fixtures.h"

namespace {

using namespace pwtest::flic;

constexpr int kWidth = 5, kHeight = 3;
constexpr int kBufferWidth = 8, kBufferHeight = 4;
constexpr uint8_t kUntouched = 0xEE;

uint8_t pictureAt(int x, int y) { return static_cast<uint8_t>(1 + x + 10 * y); }

struct Spot {
    int x, y;
};
void PrintTo(const Spot& s, std::ostream* os) { *os << s.x << "," << s.y; }
std::string signedName(int v) { return (v < 0 ? "minus" : "") + std::to_string(v < 0 ? -v : v); }
std::string spotName(const ::testing::TestParamInfo<Spot>& p) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) of "x" + string.
    std::string name(1, 'x');
    name.append(signedName(p.param.x)).append(1, 'y').append(signedName(p.param.y));
    return name;
}

class OnePlacement : public ::testing::TestWithParam<Spot> {
protected:
    OnePlacement() { pwtest::identityRemap(); }

    // The buffer as each decoder leaves it, from a buffer of kUntouched.
    std::vector<uint8_t> shown(const std::function<int16_t()>& decode) {
        kit.fill(kUntouched);
        pwMoveTo(static_cast<int16_t>(GetParam().x), static_cast<int16_t>(GetParam().y));
        EXPECT_EQ(decode(), decodeResult);
        std::vector<uint8_t> pixels;
        for (int y = 0; y < kBufferHeight; ++y)
            for (int x = 0; x < kBufferWidth; ++x) pixels.push_back(kit.pixel(x, y));
        return pixels;
    }

    pwtest::FlicKit kit{kBufferWidth, kBufferHeight};
    int16_t decodeResult = PW_OK;
};

TEST_P(OnePlacement, PutsTheSamePixelsInTheBufferInEveryCodec) {
    const Spot at = GetParam();
    std::vector<uint8_t> expected;
    for (int y = 0; y < kBufferHeight; ++y)
        for (int x = 0; x < kBufferWidth; ++x) {
            const int px = x - at.x, py = y - at.y;
            const bool inside = px >= 0 && px < kWidth && py >= 0 && py < kHeight;
            expected.push_back(inside ? pictureAt(px, py) : kUntouched);
        }
    std::vector<uint8_t> rows;  // top row first, each padded to an even length for the PCX file
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) rows.push_back(pictureAt(x, y));
        rows.push_back(0);
    }

    pwtest::BmpFixture bmp;
    bmp.width = kWidth;
    bmp.height = kHeight;
    bmp.colors = pwtest::distinctColors(256);
    bmp.pixels = pwtest::indices(kWidth, kHeight, pictureAt);
    const std::string bmpPath = kit.env.folder.file("p.bmp");
    pwtest::writeBytes(bmpPath, bmp.bytes());
    EXPECT_EQ(shown([&] { return pwShowBmp(bmpPath.c_str(), PW_AT_CURSOR | PW_KEEP_PALETTE); }), expected)
        << "BMP";

    // The header's own window, which the cursor overrides, is elsewhere.
    pwtest::PcxFixture pcx(kWidth, kHeight, 8, 1, 5, 2, 1);
    pcx.lines(rows);
    const std::string pcxPath = pcx.save(kit.env.folder.file("p.pcx"));
    EXPECT_EQ(shown([&] { return pwShowPcx(pcxPath.c_str(), PW_AT_CURSOR | PW_KEEP_PALETTE); }), expected)
        << "PCX";

    Bytes literal;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) literal.push_back(pictureAt(x, y));
    FlicContext flic = kit.open(file(header(kFli, 1, kWidth, kHeight), {frame({chunk(16, literal)})}));
    decodeResult = 1;  // frames decoded
    EXPECT_EQ(shown([&] { return pwFlicPlayFrames(&flic, 1, PW_AT_CURSOR | PW_NO_DELAY); }), expected) << "flic";
    pwFlicClose(&flic);
}

INSTANTIATE_TEST_SUITE_P(Cursor, OnePlacement,
                         ::testing::Values(Spot{0, 0}, Spot{2, 1}, Spot{-2, -1}, Spot{4, 2}, Spot{7, 3},
                                           Spot{-4, 0}, Spot{8, 0}, Spot{0, 4}, Spot{-5, -3}),
                         spotName);

}  // namespace
