// SPDX-License-Identifier: MIT
// The true-colour quantizer: own colours when few, nearest entries otherwise, the quality
// it reaches on a photograph-like picture, dithering, and the edges of its arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "core/quantize/quantize.h"
#include "support/test_names.h"

namespace {

using pwcore::Color;
using pwcore::quantizePicture;
using pwcore::RgbPicture;

constexpr uint8_t kPadding = 0xA5;  // bytes past the end of a row, never to be read or written

struct Picture {
    uint32_t width, height;
    size_t stride;
    std::vector<uint8_t> bytes;

    Picture(uint32_t w, uint32_t h, size_t extra = 0)
        : width(w), height(h), stride(size_t{w} * 3 + extra), bytes(stride * h, kPadding) {}
    uint8_t* at(uint32_t x, uint32_t y) { return bytes.data() + y * stride + size_t{x} * 3; }
    const uint8_t* at(uint32_t x, uint32_t y) const { return bytes.data() + y * stride + size_t{x} * 3; }
    void set(uint32_t x, uint32_t y, int r, int g, int b) {
        uint8_t* p = at(x, y);
        p[0] = uint8_t(std::clamp(r, 0, 255)), p[1] = uint8_t(std::clamp(g, 0, 255)), p[2] = uint8_t(std::clamp(b, 0, 255));
    }
    RgbPicture view() const { return {bytes.data(), width, height, stride}; }
};

// Smooth shading, a ripple and a little grain, as a photograph has: tens of thousands
// of colours.
Picture photoLike(uint32_t w, uint32_t h, size_t extra = 0) {
    Picture p(w, h, extra);
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int grain = int((seed >> 16) % 9) - 4;
            const double ripple = std::sin(x / 9.0) * std::cos(y / 13.0);
            p.set(x, y, int(40 + 180.0 * x / w + 30 * ripple) + grain, int(200 - 150.0 * y / h + 40 * ripple) + grain,
                  int(90 + 60 * std::sin((x + y) / 31.0)) + grain);
        }
    return p;
}

struct Fitted {
    uint16_t count = 0;
    std::vector<Color> palette = std::vector<Color>(256);
    std::vector<uint8_t> indices;
    size_t indexStride = 0;

    uint8_t index(uint32_t x, uint32_t y) const { return indices[y * indexStride + x]; }
};

Fitted fit(const Picture& p, uint16_t colors, bool dither, size_t indexExtra = 0) {
    Fitted f;
    f.indexStride = p.width + indexExtra;
    f.indices.assign(f.indexStride * p.height, kPadding);
    f.count = quantizePicture(p.view(), colors, dither, f.palette.data(), f.indices.data(), f.indexStride);
    return f;
}

int distance(const uint8_t* p, const Color& c) {
    const int r = p[0] - c.red, g = p[1] - c.green, b = p[2] - c.blue;
    return r * r + g * g + b * b;
}

double psnr(const Picture& p, const Fitted& f) {
    double sum = 0;
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) sum += distance(p.at(x, y), f.palette[f.index(x, y)]);
    const double mse = sum / (3.0 * p.width * p.height);
    return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

// A picture of `distinct` colours spread over every channel, repeated across it.
Picture fewColors(uint32_t w, uint32_t h, int distinct, size_t extra = 0) {
    Picture p(w, h, extra);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const int i = int((x * 7 + y * 3) % uint32_t(distinct));
            p.set(x, y, i, (i * 37) & 255, 255 - i);
        }
    return p;
}

struct ExactCase {
    const char* name;
    uint32_t width, height;
    int distinct;
    uint16_t colors;
    size_t extra;
};

class QuantizeExactly : public ::testing::TestWithParam<ExactCase> {};

TEST_P(QuantizeExactly, GivesThePicturesOwnColoursAndEveryPixelBack) {
    const ExactCase& c = GetParam();
    const Picture p = fewColors(c.width, c.height, c.distinct, c.extra);
    for (bool dither : {false, true}) {
        const Fitted f = fit(p, c.colors, dither, c.extra);
        ASSERT_EQ(f.count, c.distinct) << "dither " << dither;
        std::set<std::array<uint8_t, 3>> entries;
        for (uint16_t i = 0; i < f.count; ++i) entries.insert({f.palette[i].red, f.palette[i].green, f.palette[i].blue});
        EXPECT_EQ(entries.size(), f.count) << "a colour twice in the palette";
        for (uint32_t y = 0; y < p.height; ++y)
            for (uint32_t x = 0; x < p.width; ++x) {
                ASSERT_LT(f.index(x, y), f.count) << x << "," << y;
                ASSERT_EQ(distance(p.at(x, y), f.palette[f.index(x, y)]), 0) << x << "," << y << " dither " << dither;
            }
        EXPECT_EQ(psnr(p, f), INFINITY);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Few, QuantizeExactly,
    ::testing::Values(ExactCase{"one pixel", 1, 1, 1, 1, 0}, ExactCase{"one colour into one entry", 9, 5, 1, 1, 0},
                      ExactCase{"five colours into 236", 13, 7, 5, 236, 0},
                      ExactCase{"as many colours as entries", 21, 11, 17, 17, 2},
                      ExactCase{"256 colours into 256 entries", 64, 16, 256, 256, 5}),
    pwtest::NameField{});

void expectEveryIndexNearest(const Picture& p, const Fitted& f) {
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) {
            const uint8_t* pixel = p.at(x, y);
            int best = 1 << 30;
            for (uint16_t i = 0; i < f.count; ++i) best = std::min(best, distance(pixel, f.palette[i]));
            ASSERT_LT(f.index(x, y), f.count);
            ASSERT_EQ(distance(pixel, f.palette[f.index(x, y)]), best) << "pixel " << x << "," << y;
        }
}

// Random colours in runs of `run` pixels: with run 1 and enough pixels, more distinct
// colours than the fit counts one by one.
Picture scattered(uint32_t w, uint32_t h, uint32_t run) {
    Picture p(w, h, 1);
    uint32_t seed = 987654321;
    int r = 0, g = 0, b = 0;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            if ((y * w + x) % run == 0) {
                seed = seed * 1664525u + 1013904223u;
                r = int(seed >> 24), g = int((seed >> 16) & 255), b = int((seed >> 8) & 255);
            }
            p.set(x, y, r, g, b);
        }
    return p;
}

size_t distinctColors(const Picture& p) {
    std::set<std::array<uint8_t, 3>> seen;
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) seen.insert({p.at(x, y)[0], p.at(x, y)[1], p.at(x, y)[2]});
    return seen.size();
}

// The fit takes one of three ways by the picture's distinct colours (up to 2,048: cut
// among the colours; up to 32,768: Wu's grid refined over them; beyond: Wu's grid and the
// cell cache), each checked at every palette size.
struct NearestCase {
    const char* name;
    Picture (*make)();
    size_t fewestDistinct, mostDistinct;  // keeps the picture on its way
};

class QuantizeToNearest : public ::testing::TestWithParam<NearestCase> {};

TEST_P(QuantizeToNearest, MapsEveryPixelToItsNearestEntryAtEveryPaletteSize) {
    const NearestCase& c = GetParam();
    const Picture p = c.make();
    const size_t distinct = distinctColors(p);
    ASSERT_GE(distinct, c.fewestDistinct);
    ASSERT_LE(distinct, c.mostDistinct);
    for (uint16_t colors : {2, 7, 64, 236, 256}) {
        SCOPED_TRACE(colors);
        const Fitted f = fit(p, colors, false);
        EXPECT_EQ(f.count, colors);
        expectEveryIndexNearest(p, f);
    }
}

TEST_P(QuantizeToNearest, KeepsEveryDitheredIndexAmongTheEntriesWritten) {
    const Picture p = GetParam().make();
    for (uint16_t colors : {2, 236}) {
        const Fitted f = fit(p, colors, true);
        ASSERT_EQ(f.count, colors);
        const uint8_t most = *std::max_element(f.indices.begin(), f.indices.end());
        EXPECT_LT(most, colors);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, QuantizeToNearest,
    ::testing::Values(NearestCase{"few hundred colours", [] { return photoLike(40, 30); }, 300, 2048},
                      NearestCase{"thousands of colours", [] { return photoLike(97, 61); }, 2049, 32768},
                      NearestCase{"thousands of colours in runs", [] { return scattered(211, 97, 5); }, 2049, 32768},
                      NearestCase{"more colours than are counted", [] { return scattered(256, 160, 1); }, 32769,
                                  256 * 160}),
    pwtest::NameField{});

// 256 colours close together along a curve, as an image's own palette holds them, many
// of them within one cell of the 32-level grid: fitted into 236, all but a few should
// keep their colour, which the grid's boxes alone cannot give (160 entries, 46 dB).
TEST(Quantize, FitsTwoHundredAndFiftySixColoursIntoTwoHundredAndThirtySixAlmostExactly) {
    Picture p(256, 64);
    uint32_t seed = 4242;
    std::vector<std::array<int, 3>> colours(256);
    for (int i = 0; i < 256; ++i) {
        seed = seed * 1664525u + 1013904223u;
        colours[size_t(i)] = {i, 30 + i * 3 / 4 + int(seed >> 28) - 8, 220 - i * 2 / 3 + int((seed >> 24) & 15) - 8};
    }
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) {
            const auto& c = colours[(x + y * 37) % 256];
            p.set(x, y, c[0], c[1], c[2]);
        }
    ASSERT_EQ(distinctColors(p), 256u);
    const Fitted f = fit(p, 236, false);
    EXPECT_EQ(f.count, 236);
    expectEveryIndexNearest(p, f);
    EXPECT_GE(psnr(p, f), 52.0);
}

TEST(Quantize, ReachesThePsnrOfAGoodQuantizerOnAPhotographLikePicture) {
    const Picture p = photoLike(320, 240);
    EXPECT_GE(psnr(p, fit(p, 236, false)), 33.5);
    EXPECT_GE(psnr(p, fit(p, 16, false)), 23.0);
}

TEST(Quantize, FitsOneEntryToTheMeanColour) {
    const Picture p = photoLike(40, 30);
    const Fitted f = fit(p, 1, false);
    ASSERT_EQ(f.count, 1);
    double sum[3] = {};
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) {
            EXPECT_EQ(f.index(x, y), 0);
            for (int c = 0; c < 3; ++c) sum[c] += p.at(x, y)[c];
        }
    const double n = double(p.width) * p.height;
    EXPECT_NEAR(f.palette[0].red, sum[0] / n, 0.5);
    EXPECT_NEAR(f.palette[0].green, sum[1] / n, 0.5);
    EXPECT_NEAR(f.palette[0].blue, sum[2] / n, 0.5);
}

// How far the mean colour of 8x8 blocks of the fitted picture lies from the original's,
// on average over blocks and channels.
double blockMeanError(const Picture& p, const Fitted& f) {
    double total = 0;
    int blocks = 0;
    for (uint32_t by = 0; by + 8 <= p.height; by += 8)
        for (uint32_t bx = 0; bx + 8 <= p.width; bx += 8, ++blocks) {
            int difference[3] = {};
            for (uint32_t y = by; y < by + 8; ++y)
                for (uint32_t x = bx; x < bx + 8; ++x) {
                    const Color& c = f.palette[f.index(x, y)];
                    difference[0] += c.red - p.at(x, y)[0];
                    difference[1] += c.green - p.at(x, y)[1];
                    difference[2] += c.blue - p.at(x, y)[2];
                }
            for (int d : difference) total += std::abs(d) / 64.0;
        }
    return total / (3.0 * blocks);
}

// A ramp of colours along one line through the cube, into few entries: a plain fit shows
// bands, whose blocks are off by up to half the step between entries; diffusion keeps
// each block's mean colour (but at the ends, past the outermost entries).
TEST(Quantize, DitheringChangesPixelsButKeepsTheMeanColourOfEveryArea) {
    Picture p(256, 64, 4);
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) p.set(x, y, int(x), int(64 + x / 2), int(255 - x));
    const Fitted plain = fit(p, 16, false), dithered = fit(p, 16, true, 3);
    ASSERT_EQ(dithered.count, 16);
    size_t changed = 0;
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) changed += plain.index(x, y) != dithered.index(x, y);
    EXPECT_GT(changed, size_t{p.width} * p.height / 10);
    const double banded = blockMeanError(p, plain), kept = blockMeanError(p, dithered);
    EXPECT_LT(kept, 1.0) << "plain fit: " << banded;
    EXPECT_LT(kept * 3, banded) << "dithered: " << kept;
}

TEST(Quantize, ReadsAndWritesNothingPastTheRows) {
    for (bool dither : {false, true}) {
        Picture p = photoLike(37, 19, 5);
        const Fitted f = fit(p, 12, dither, 3);
        expectEveryIndexNearest(p, fit(p, 12, false, 3));
        for (uint32_t y = 0; y < p.height; ++y)
            for (uint32_t x = p.width; x < f.indexStride; ++x) ASSERT_EQ(f.index(x, y), kPadding) << x << "," << y;
        // Other bytes in the padding of the rows change nothing.
        for (uint32_t y = 0; y < p.height; ++y) std::fill_n(p.at(p.width, y), 5, uint8_t(y * 13));
        const Fitted again = fit(p, 12, dither, 3);
        EXPECT_EQ(again.indices, f.indices);
        EXPECT_TRUE(std::equal(f.palette.begin(), f.palette.begin() + f.count, again.palette.begin()));
    }
}

TEST(Quantize, RefusesAnEmptyPictureAndPaletteSizesOutsideOneTo256) {
    const Picture p = photoLike(8, 8);
    for (uint16_t colors : {0, 257, 1000}) EXPECT_EQ(fit(p, colors, false).count, 0) << colors;
    std::vector<Color> palette(256);
    std::vector<uint8_t> indices(64);
    EXPECT_EQ(quantizePicture({p.bytes.data(), 0, 8, p.stride}, 16, false, palette.data(), indices.data(), 8), 0);
    EXPECT_EQ(quantizePicture({p.bytes.data(), 8, 0, p.stride}, 16, false, palette.data(), indices.data(), 8), 0);
}

}  // namespace
