// SPDX-License-Identifier: MIT
// The thumbnails' box filter on rows made here: flat stays flat at every ratio and at the
// largest sides, a thin line is mixed in, a checker becomes its mid grey, the pixels an
// edge cuts count for the part inside, and nothing is written past the target.
#include <gtest/gtest.h>

#include <vector>

#include "tools/thumbnail_scaler.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << '(' << int{c.r} << ',' << int{c.g} << ',' << int{c.b} << ')';
}

// A picture of red, green, blue rows, top first.
struct Picture {
    uint32_t width, height;
    std::vector<uint8_t> rgb;
    Picture(uint32_t w, uint32_t h) : width(w), height(h), rgb(size_t{w} * h * 3) {}
    void set(uint32_t x, uint32_t y, Rgb c) {
        uint8_t* p = &rgb[(size_t{y} * width + x) * 3];
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
    Rgb at(uint32_t x, uint32_t y) const {
        const uint8_t* p = &rgb[(size_t{y} * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

Picture scaled(const Picture& from, uint32_t width, uint32_t height) {
    Picture to(width, height);
    AreaScaler scaler(from.width, from.height, width, height, to.rgb.data(), size_t{width} * 3);
    for (uint32_t y = 0; y < from.height; ++y) scaler.addRow(&from.rgb[size_t{y} * from.width * 3]);
    EXPECT_TRUE(scaler.done());
    return to;
}

TEST(AreaScaler, AFlatPictureStaysExactlyFlatAtEveryRatioAndAtTheLargestSides) {
    struct Case {
        uint32_t fromWidth, fromHeight, toWidth, toHeight;
    };
    const Case cases[] = {
        {7, 5, 3, 2},       {5, 5, 5, 5},     {640, 480, 128, 96}, {101, 37, 13, 5},
        {65535, 512, 3, 2},  // sums past 32 bits
        {65535, 2, 1, 1},   {1, 65535, 1, 7}, {3, 65535, 2, 65535},
    };
    for (const Case& c : cases) {
        for (const Rgb colour : {Rgb{255, 255, 255}, Rgb{17, 200, 1}}) {
            // One row fed fromHeight times: the flat picture without its memory.
            std::vector<uint8_t> row(size_t{c.fromWidth} * 3);
            for (size_t i = 0; i < row.size(); i += 3) row[i] = colour.r, row[i + 1] = colour.g, row[i + 2] = colour.b;
            Picture to(c.toWidth, c.toHeight);
            AreaScaler scaler(c.fromWidth, c.fromHeight, c.toWidth, c.toHeight, to.rgb.data(), size_t{c.toWidth} * 3);
            for (uint32_t y = 0; y < c.fromHeight; ++y) scaler.addRow(row.data());
            for (uint32_t y = 0; y < c.toHeight; ++y)
                for (uint32_t x = 0; x < c.toWidth; ++x)
                    ASSERT_EQ(to.at(x, y), colour) << c.fromWidth << 'x' << c.fromHeight << " into " << c.toWidth
                                                   << 'x' << c.toHeight << " at " << x << ',' << y;
        }
    }
}

TEST(AreaScaler, ACheckerBecomesItsMidGrey) {
    for (const uint32_t side : {2u, 4u, 6u, 64u}) {
        Picture checker(side, side);
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x) checker.set(x, y, (x + y) % 2 ? Rgb{255, 255, 255} : Rgb{0, 0, 0});
        // 127.5, rounded half up.
        const Picture to = scaled(checker, side / 2, side / 2);
        for (uint32_t y = 0; y < side / 2; ++y)
            for (uint32_t x = 0; x < side / 2; ++x) EXPECT_EQ(to.at(x, y), (Rgb{128, 128, 128})) << side << " at " << x << ',' << y;
    }
}

TEST(AreaScaler, AOnePixelLineScaledDownByFourStaysVisibleMixedIn) {
    struct Case {
        bool across;  // a row of the picture, else a column
        uint32_t at;  // the line's place on 32 pixels
    };
    for (const Case c : {Case{false, 13}, Case{false, 0}, Case{true, 31}, Case{true, 6}}) {
        Picture picture(32, 32);
        for (uint32_t k = 0; k < 32; ++k) picture.set(c.across ? k : c.at, c.across ? c.at : k, {255, 0, 255});
        const Picture to = scaled(picture, 8, 8);
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                const bool covers = (c.across ? y : x) == c.at / 4;
                // A quarter of the line's colour: 63.75.
                EXPECT_EQ(to.at(x, y), (covers ? Rgb{64, 0, 64} : Rgb{0, 0, 0}))
                    << (c.across ? "row " : "column ") << c.at << " at " << x << ',' << y;
            }
    }
}

TEST(AreaScaler, ThePixelsAnEdgeCutsCountForThePartInside) {
    // Three pixels into two: each target holds one and a half of them.
    Picture across(3, 1), down(1, 3);
    const Rgb colours[] = {{0, 30, 255}, {90, 60, 255}, {255, 0, 0}};
    for (uint32_t k = 0; k < 3; ++k) across.set(k, 0, colours[k]), down.set(0, k, colours[k]);
    const Rgb first{30, 40, 255}, second{200, 20, 85};  // (2a + b) / 3 and (b + 2c) / 3
    const Picture a = scaled(across, 2, 1), d = scaled(down, 1, 2);
    EXPECT_EQ(a.at(0, 0), first);
    EXPECT_EQ(a.at(1, 0), second);
    EXPECT_EQ(d.at(0, 0), first);
    EXPECT_EQ(d.at(0, 1), second);
}

TEST(AreaScaler, IndexedRowsAverageTheirValuesColours) {
    RgbOfValue colours{};
    colours[3] = {255, 0, 0};
    colours[200] = {0, 0, 255};
    colours[7] = {10, 20, 30};
    const uint8_t rows[2][4] = {{3, 200, 7, 7}, {200, 3, 7, 7}};
    Picture to(2, 1);
    AreaScaler scaler(4, 2, 2, 1, to.rgb.data(), 6);
    for (const auto& row : rows) scaler.addIndexedRow(row, colours);
    EXPECT_EQ(to.at(0, 0), (Rgb{128, 0, 128}));
    EXPECT_EQ(to.at(1, 0), (Rgb{10, 20, 30}));
}

TEST(AreaScaler, WritesNoTargetRowBeforeItsLastSourceRowNorPastTheTarget) {
    const uint32_t rows = 10;
    std::vector<uint8_t> target(2 * 3 * 3 + 8, 0xAB);  // three rows of two, then a guard
    std::vector<uint8_t> row(5 * 3, 200);
    AreaScaler scaler(5, rows, 2, 3, target.data(), 6);
    for (uint32_t y = 0; y + 1 < rows; ++y) scaler.addRow(row.data());
    EXPECT_FALSE(scaler.done());
    EXPECT_EQ(target[12], 0xAB) << "the last row was written before its last source row came";
    scaler.addRow(row.data());
    EXPECT_TRUE(scaler.done());
    for (int extra = 0; extra < 3; ++extra) scaler.addRow(row.data());
    for (size_t k = 0; k < 18; ++k) EXPECT_EQ(target[k], 200) << k;
    for (size_t k = 18; k < target.size(); ++k) EXPECT_EQ(target[k], 0xAB) << "written past the target at " << k;
}

}  // namespace
