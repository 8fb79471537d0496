// SPDX-License-Identifier: MIT
// How well pw_quantize fits: PSNR and SSIM on small generated pictures against floors
// measured on them, the same bytes for any number of threads, and flat areas that a
// dithered fit leaves clean.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core_helpers.h"
#include "support/test_names.h"

using namespace coretest;

namespace {

// Rows of red, green, blue bytes, top row first, no padding.
struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;

    Picture(uint32_t w, uint32_t h) : width(w), height(h), rgb(size_t{w} * h * 3) {}
    void set(uint32_t x, uint32_t y, double r, double g, double b) {
        uint8_t* p = rgb.data() + (size_t{y} * width + x) * 3;
        p[0] = uint8_t(std::clamp(std::lround(r), 0L, 255L));
        p[1] = uint8_t(std::clamp(std::lround(g), 0L, 255L));
        p[2] = uint8_t(std::clamp(std::lround(b), 0L, 255L));
    }
};

// --- the pictures ---------------------------------------------------------------------------
struct Random {
    uint32_t seed;
    int below(int n) { return int(((seed = seed * 1664525u + 1013904223u) >> 8) % uint32_t(n)); }
};

// Every channel running smoothly along its own direction.
Picture gradient() {
    Picture p(160, 96);
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x)
            p.set(x, y, 255.0 * x / 159, 128 + 127 * std::sin(y / 30.0), 255.0 * (x + y) / 254);
    return p;
}

// Shading, a ripple and grain, as a photograph has.
Picture photograph() {
    Picture p(160, 120);
    Random random{12345};
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) {
            const double ripple = std::sin(x / 9.0) * std::cos(y / 13.0);
            const int grain = random.below(9) - 4;
            p.set(x, y, 40 + 180.0 * x / 160 + 30 * ripple + grain, 200 - 150.0 * y / 120 + 40 * ripple + grain,
                  90 + 60 * std::sin((x + y) / 31.0) + grain);
        }
    return p;
}

// Flat panels, a title bar's gradient and rows of soft-edged glyphs, as a screenshot has.
Picture screenshot() {
    Picture p(160, 96);
    Random random{7};
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) {
            if (y < 12)
                p.set(x, y, 10 + x, 36 + x, 106 + 0.8 * x);
            else if (x < 8 || x >= 152)
                p.set(x, y, 236, 233, 216);
            else
                p.set(x, y, 255, 255, 250);
        }
    for (uint32_t top = 16; top + 9 < p.height; top += 12)
        for (uint32_t left = 10; left + 5 < 150; left += 7)
            for (uint32_t y = top; y < top + 9; ++y)
                for (uint32_t x = left; x < left + 5; ++x) {
                    if (random.below(100) >= 45) continue;
                    const double ink = 0.6 + 0.4 * random.below(100) / 100.0;
                    p.set(x, y, 255 * (1 - ink) + 20 * ink, 255 * (1 - ink) + 40 * ink, 250 * (1 - ink) + 140 * ink);
                }
    return p;
}
// --- end of the pictures --------------------------------------------------------------------

Image rgbImage(const Picture& p) {
    pw_image* image = nullptr;
    EXPECT_EQ(pw_image_create(&image, PW_PIXELS_RGB, p.width, p.height), PW_OK);
    if (image) std::copy(p.rgb.begin(), p.rgb.end(), pw_image_pixels(image));
    return Image(image);
}

// The fitted picture as RGB bytes (empty when the fit failed), fitted on `threads`.
std::vector<uint8_t> fitted(const Picture& p, uint32_t colors, bool dither, unsigned threads) {
    const Image rgb = rgbImage(p);
    const pw_quantize_options options{colors, dither};
    pw_image* out = nullptr;
    if (pw_quantize_with_threads(rgb.get(), &options, threads, &out) != PW_OK) return {};
    const Frame frame = frameOf(out, 0);
    pw_image_free(out);
    std::vector<uint8_t> shown;
    for (uint8_t index : frame.pixels) {
        const pw_color& c = frame.palette.at(index);
        shown.insert(shown.end(), {c.red, c.green, c.blue});
    }
    return shown;
}

double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

// SSIM as scikit-image's structural_similarity gives it for uint8 RGB with channel_axis=2
// and data_range=255: 7x7 uniform windows, sample covariances, the mean over the pixels
// whose window lies inside the picture and over the channels.
double ssim(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, uint32_t width, uint32_t height) {
    constexpr int kSide = 7;
    constexpr double kN = kSide * kSide, c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
    double total = 0;
    size_t windows = 0;
    for (int c = 0; c < 3; ++c)
        for (uint32_t y = 0; y + kSide <= height; ++y)
            for (uint32_t x = 0; x + kSide <= width; ++x, windows += c == 0) {
                double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
                for (uint32_t v = y; v < y + kSide; ++v)
                    for (uint32_t u = x; u < x + kSide; ++u) {
                        const size_t i = (size_t{v} * width + u) * 3 + size_t(c);
                        const double pa = a[i], pb = b[i];
                        sa += pa, sb += pb, saa += pa * pa, sbb += pb * pb, sab += pa * pb;
                    }
                const double ma = sa / kN, mb = sb / kN;
                const double va = (saa / kN - ma * ma) * kN / (kN - 1), vb = (sbb / kN - mb * mb) * kN / (kN - 1);
                const double cov = (sab / kN - ma * mb) * kN / (kN - 1);
                total += (2 * ma * mb + c1) * (2 * cov + c2) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
            }
    return total / double(windows * 3);
}

struct QualityCase {
    const char* name;
    Picture (*make)();
    uint32_t colors;
    bool dither;
    // The figures measured, less a small margin: at least what the fit without the k-means
    // passes over pixels and the held-back diffusion gave (below most floors, the
    // dithered ones far below).
    double leastPsnr, leastSsim;
};

class QuantizeQuality : public ::testing::TestWithParam<QualityCase> {};

TEST_P(QuantizeQuality, ReachesThePsnrAndSsimMeasuredOnThePicture) {
    const QualityCase& c = GetParam();
    const Picture p = c.make();
    const std::vector<uint8_t> shown = fitted(p, c.colors, c.dither, 1);
    ASSERT_EQ(shown.size(), p.rgb.size());
    EXPECT_GE(psnr(p.rgb, shown), c.leastPsnr);
    EXPECT_GE(ssim(p.rgb, shown, p.width, p.height), c.leastSsim);
}

INSTANTIATE_TEST_SUITE_P(
    Generated, QuantizeQuality,
    ::testing::Values(QualityCase{"gradient into 256", gradient, 256, false, 35.70, 0.858},
                      QualityCase{"gradient into 64 dithered", gradient, 64, true, 28.0, 0.555},
                      QualityCase{"gradient into 16 dithered", gradient, 16, true, 22.6, 0.430},
                      QualityCase{"photograph into 256", photograph, 256, false, 37.25, 0.909},
                      QualityCase{"photograph into 256 dithered", photograph, 256, true, 37.2, 0.905},
                      QualityCase{"photograph into 16", photograph, 16, false, 25.33, 0.650},
                      QualityCase{"photograph into 16 dithered", photograph, 16, true, 25.0, 0.600},
                      QualityCase{"screenshot into 32", screenshot, 32, false, 46.6, 0.994},
                      QualityCase{"screenshot into 32 dithered", screenshot, 32, true, 46.1, 0.993}),
    pwtest::NameField{});

// Large enough for the pixels to be mapped in bands: more colours than are counted one by
// one, and rows for several bands, of uneven sizes with three threads.
TEST(QuantizeThreads, GiveTheSameBytesForAnyNumberOfThreads) {
    Picture p(384, 257);
    Random random{2024};
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) p.set(x, y, x * 255.0 / 383 + random.below(40), y + random.below(40), random.below(256));
    for (bool dither : {false, true}) {
        SCOPED_TRACE(dither ? "dithered" : "plain");
        const std::vector<uint8_t> one = fitted(p, 256, dither, 1);
        ASSERT_EQ(one.size(), p.rgb.size());
        for (unsigned threads : {2u, 3u, 8u, 0u}) EXPECT_TRUE(fitted(p, 256, dither, threads) == one) << threads;
    }
}

double squaredError(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return sum;
}

// One flat colour with a grain of up to 2 levels, as a scanned or photographed flat area
// has: the palette already matches it, and a dithered fit adds nothing to the plain fit's
// error (plain diffusion turns the small errors into a scatter of entries).
TEST(QuantizeDither, AddsNoNoiseToAFlatPictureWithGrain) {
    Picture p(128, 64);
    Random random{5};
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x)
            p.set(x, y, 101 + random.below(5) - 2, 149 + random.below(5) - 2, 203 + random.below(5) - 2);
    for (uint32_t colors : {4u, 16u, 64u}) {
        const double plain = squaredError(p.rgb, fitted(p, colors, false, 1));
        const double dithered = squaredError(p.rgb, fitted(p, colors, true, 1));
        EXPECT_LE(dithered, plain * 1.02) << colors << " colours, plain " << plain;
    }
}

// Half the picture one flat colour, half noise that takes the palette's other entries:
// the dither leaves the flat half one entry, not a mixture of the flat colour's nearest
// entry and the errors of the noise carried into it.
TEST(QuantizeDither, LeavesAFlatAreaBesideNoiseOneColour) {
    Picture p(128, 64);
    Random random{99};
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x)
            if (x < 64)
                p.set(x, y, 101, 149, 203);
            else
                p.set(x, y, random.below(256), random.below(256), random.below(256));
    for (uint32_t colors : {4u, 16u}) {
        const std::vector<uint8_t> shown = fitted(p, colors, true, 1);
        ASSERT_EQ(shown.size(), p.rgb.size());
        std::set<uint32_t> flat;
        for (uint32_t y = 0; y < p.height; ++y)
            for (uint32_t x = 0; x < 60; ++x) {
                const uint8_t* c = shown.data() + (size_t{y} * p.width + x) * 3;
                flat.insert(uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2]);
            }
        EXPECT_EQ(flat.size(), 1u) << colors << " colours";
    }
}

TEST(QuantizeThreads, RefusesWhatPwQuantizeRefuses) {
    const Picture p = gradient();
    const Image rgb = rgbImage(p);
    const pw_quantize_options tooMany{257, 0};
    pw_image* out = nullptr;
    EXPECT_EQ(pw_quantize_with_threads(rgb.get(), &tooMany, 4, &out), PW_ERROR_ARGUMENT);
    EXPECT_EQ(pw_quantize_with_threads(nullptr, nullptr, 4, &out), PW_ERROR_ARGUMENT);
    EXPECT_EQ(pw_quantize_with_threads(rgb.get(), nullptr, 4, nullptr), PW_ERROR_ARGUMENT);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
