// SPDX-License-Identifier: MIT
// pw_quantize: the same palette and indices as the kit's fitting of the same picture (the
// corpus's true-colour BMPs and pictures made here, with and without dithering), a
// picture's own colours when it has few, the palette size asked for, images lent with
// rows longer than their pixels, and the refusals.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core_helpers.h"
#include "quantize_kit_reference.h"
#include "support/bmp_pillow.h"
#include "support/test_names.h"

using namespace coretest;

namespace {

namespace fs = std::filesystem;

// Written over a lent index buffer before the fit and looked for afterwards; at 165 it lies above
// any index of the 64-entry palette used there.
constexpr uint8_t kPadding = 0xA5;  // bytes past a row's pixels, never to be read or written

// Rows of red, green, blue bytes, top row first, no padding.
struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;

    Picture(uint32_t w, uint32_t h) : width(w), height(h), rgb(size_t{w} * h * 3) {}
    void set(uint32_t x, uint32_t y, int r, int g, int b) {
        uint8_t* p = rgb.data() + (size_t{y} * width + x) * 3;
        p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b);
    }
    // Takes a pixel's number counted across the rows, y * width + x, and gives its colour as
    // 0xRRGGBB for comparing with palette entries.
    uint32_t at(size_t pixel) const {
        const uint8_t* p = rgb.data() + pixel * 3;
        return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
    // Turning a picture twice gives it back, so the indices of a flipped picture can be put right
    // by the same row swap.
    Picture upsideDown() const {
        Picture flipped(width, height);
        const size_t row = size_t{width} * 3;
        for (uint32_t y = 0; y < height; ++y)
            std::copy_n(rgb.data() + (height - 1 - y) * row, row, flipped.rgb.data() + y * row);
        return flipped;
    }
};

// `distinct` colours spread over every channel, repeated across the picture.
Picture fewColors(uint32_t w, uint32_t h, int distinct) {
    Picture p(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // With five colours the top row starts 0, 2, 4, 1, 3, so the order in which colours
            // appear differs from their numeric order.
            const int i = int((x * 7 + y * 3) % uint32_t(distinct));
            // Red is i itself, so colours differ for as long as distinct is at most 256; past that
            // the bytes would wrap and repeat.
            p.set(x, y, i, (i * 37) & 255, 255 - i);
        }
    return p;
}

// Every pixel a colour of its own along two channels, the third running diagonally.
Picture gradient(uint32_t w, uint32_t h) {
    // Width and height must each be at least 2, because the steps divide by w - 1 and h - 1. The
    // last column and row reach exactly 255: at 24 wide, x = 1 gives 255 / 23 = 11 and x = 23
    // gives 255.
    Picture p(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            p.set(x, y, int(x * 255 / (w - 1)), int(y * 255 / (h - 1)), int((x + y) * 255 / (w + h - 2)));
    return p;
}

// Random colours: past 32,768 pixels, more distinct colours than the quantizer counts.
Picture noise(uint32_t w, uint32_t h) {
    Picture p(w, h);
    // A fixed seed makes every call with the same size give the same picture, so a failure can be
    // repeated.
    uint32_t seed = 987654321;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // The multiplication wraps at 32 bits by design. The channels come from the upper
            // three bytes, since the lowest bits of such a generator repeat after short periods.
            seed = seed * 1664525u + 1013904223u;
            p.set(x, y, int(seed >> 24), int((seed >> 16) & 255), int((seed >> 8) & 255));
        }
    return p;
}

// The pixels go over in one block, which relies on a created image having no gap between its rows.
// If creation fails the expectation is recorded and the returned handle is empty.
Image rgbImage(const Picture& p) {
    pw_image* image = nullptr;
    EXPECT_EQ(pw_image_create(&image, PW_PIXELS_RGB, p.width, p.height), PW_OK);
    if (image) std::copy(p.rgb.begin(), p.rgb.end(), pw_image_pixels(image));
    return Image(image);
}

// What pw_quantize made: the palette as 0xRRGGBB and the indices, top row first.
struct CoreFit {
    // A fit that nothing has filled in must not pass for a success.
    pw_result result = PW_ERROR_STATE;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> indices;
};

// Meant for an image that a successful pw_quantize has filled, which is why the result is set to
// PW_OK without a check; callers test the real result first.
CoreFit fitted(const pw_image* image) {
    CoreFit fit;
    fit.result = PW_OK;
    const Frame frame = frameOf(image, 0);
    for (const pw_color& c : frame.palette) fit.palette.push_back(uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue);
    fit.indices = frame.pixels;
    return fit;
}

// A refused fit comes back with its result and an empty palette and indices, so callers check
// result before they index into either.
CoreFit quantize(const Picture& p, uint32_t colors, bool dither) {
    const Image rgb = rgbImage(p);
    const pw_quantize_options options{colors, dither};
    // Starting from null asks pw_quantize to make the image itself; a non-null pointer would be
    // taken as an image to fill.
    pw_image* out = nullptr;
    CoreFit fit;
    fit.result = pw_quantize(rgb.get(), &options, &out);
    // Ownership is taken before the result is looked at, so both returns below release the image.
    const Image owner(out);
    if (fit.result != PW_OK) return fit;
    EXPECT_EQ(pw_image_kind(out), PW_PIXELS_INDEXED);
    EXPECT_EQ(pw_image_width(out), p.width);
    EXPECT_EQ(pw_image_height(out), p.height);
    return fitted(out);
}

// The kit fits a picture's rows as its buffer holds them, bottom row first; the core is
// given the same rows in that order, and its indices are turned back the right way up.
CoreFit quantizeAsTheKitSeesIt(const Picture& p, uint32_t colors, bool dither) {
    // Row order matters to the fit: a picture with few colours gets its palette in order of
    // appearance, and dithering carries errors from pixel to pixel. Fitting the upright picture
    // could therefore differ from the kit without either being wrong.
    CoreFit fit = quantize(p.upsideDown(), colors, dither);
    std::vector<uint8_t> rows(fit.indices.size());
    // In a picture of three rows, upright row 0 comes from fitted row 2. A failed fit has no
    // indices, and the test for empty rows keeps the copy from reading past them.
    for (uint32_t y = 0; y < p.height && !rows.empty(); ++y)
        std::copy_n(fit.indices.begin() + ptrdiff_t{p.height - 1 - y} * p.width, p.width,
                    rows.begin() + ptrdiff_t{y} * p.width);
    fit.indices = rows;
    return fit;
}

// Own colours: the kit's table and values are the core's palette and indices. The
// window's fitting: the values are the indices from entry 10 on, showing the same colours.
void expectTheKitsFit(const Picture& p, KitSession& kit, const std::string& path, bool ownColors, bool dither) {
    // Shows the file at path through the kit and fits p with the core, so both must hold the same
    // picture. The ASSERTs leave only this function; the caller goes on to its next combination.
    SCOPED_TRACE(std::string(ownColors ? "own colours" : "window's 236") + (dither ? ", dithered" : ""));
    const KitFit expected = kit.showBmp(path, p.width, p.height, ownColors, dither);
    ASSERT_EQ(expected.shown, 0) << "the kit does not show " << path;
    // The window's fit has 236 entries to fill, from 10 to 245, so the core is asked for that
    // many.
    const CoreFit core = quantizeAsTheKitSeesIt(p, ownColors ? 256 : 236, dither);
    ASSERT_EQ(core.result, PW_OK);
    // Only a picture shown with its own colours has a table to compare; for the window's fit the
    // colour each pixel shows is compared instead.
    if (ownColors) {
        EXPECT_EQ(core.palette, expected.palette);
    }
    // Core index 5 should be kit value 5 with own colours and 15 in the window's fit.
    const int first = ownColors ? 0 : 10;
    size_t differ = 0, at = 0;
    // Running backwards leaves at on the first differing pixel in reading order, while differ
    // counts them all.
    for (size_t i = expected.values.size(); i-- > 0;) {
        const bool same = expected.values[i] == core.indices[i] + first &&
                          (ownColors || expected.shows[i] == core.palette[core.indices[i]]);
        if (!same) ++differ, at = i;
    }
    ASSERT_EQ(expected.values.size(), core.indices.size());
    // The position is worked out from the pixel's number: 30 in a picture 13 wide is reported as
    // 4,2.
    EXPECT_EQ(differ, 0u) << "first at " << at % p.width << "," << at / p.width << ": kit "
                          << int(expected.values[at]) << ", core " << int(core.indices[at]) + first;
}

// Holds a function rather than a picture, so the pixels are made only when the case runs.
struct MadeCase {
    const char* name;
    Picture (*make)();
};

// The sizes move from fewer colours than the palette has, through 384 pixels and 6,144, to 40,960
// of noise. The width of 13 also gives the BMP rows padding.
const MadeCase kMade[] = {
    {"five colours", [] { return fewColors(13, 7, 5); }},
    {"two colours", [] { return fewColors(16, 9, 2); }},
    {"a gradient of a few hundred colours", [] { return gradient(24, 16); }},
    {"a gradient of thousands of colours", [] { return gradient(96, 64); }},
    {"noise of more colours than are counted", [] { return noise(256, 160); }},
};

class CoreQuantizeLikeTheKit : public ::testing::TestWithParam<MadeCase> {};

TEST_P(CoreQuantizeLikeTheKit, GivesTheKitsPaletteAndIndicesForAPictureMadeHere) {
    const Picture p = GetParam().make();
    // The BMP lies in this session's scratch folder, so the session has to last as long as path is
    // used.
    KitSession kit;
    const std::string path = kit.file("made.bmp");
    writeTrueColorBmp(path, p.width, p.height, p.rgb);
    // One written file serves all four combinations of palette and dithering.
    for (bool ownColors : {true, false})
        for (bool dither : {false, true}) expectTheKitsFit(p, kit, path, ownColors, dither);
}

INSTANTIATE_TEST_SUITE_P(Made, CoreQuantizeLikeTheKit, ::testing::ValuesIn(kMade), pwtest::NameField{});

// The corpus's true-colour BMPs that the kit and Pillow both read.
const char* const kTrueColorBmps[] = {
    "g/rgb24.bmp",     "g/rgb24pal.bmp",      "g/rgb16.bmp",         "g/rgb16-565.bmp",  "g/rgb16-565pal.bmp",
    "g/rgb32.bmp",     "misc/hopper.bmp",     "misc/hopper_emboss.bmp", "q/rgb24largepal.bmp", "q/rgb24lprof.bmp",
    "q/rgb24prof.bmp", "q/rgb32bf-xbgr.bmp",  "q/rgb32fakealpha.bmp"};

TEST(CoreQuantize, GivesTheKitsPaletteAndIndicesForEveryTrueColourCorpusBmp) {
    const fs::path folder = corpusDir() / "bmp";
    // Without the corpus the test is skipped, not failed, so a checkout lacking it can still run
    // the rest.
    if (!fs::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
    PW_NEED_PILLOW();
    std::vector<std::string> paths;
    for (const char* name : kTrueColorBmps) paths.push_back((folder / name).string());
    // Pillow supplies the pixels given to the core, so the kit's reading of the file is checked
    // along with its fit. Results are matched to paths by position.
    const std::vector<pwtest::PillowPicture> decoded = pwtest::pillowDecode(paths);
    KitSession kit;
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(kTrueColorBmps[i]);
        ASSERT_TRUE(decoded[i].ok) << "Pillow cannot read it";
        Picture p(uint32_t(decoded[i].width), uint32_t(decoded[i].height));
        // Replaces the zeroed bytes of the constructor; the decoded rows must be unpadded RGB, top
        // row first, as Picture holds them.
        p.rgb = decoded[i].rgb;
        for (bool ownColors : {true, false})
            for (bool dither : {false, true}) expectTheKitsFit(p, kit, paths[i], ownColors, dither);
    }
}

// distinct must not exceed the palette size asked for in colors, where 0 means 256; otherwise the
// picture could not keep its own colours.
struct ExactCase {
    const char* name;
    uint32_t width, height;
    int distinct;
    uint32_t colors;
};

class CoreQuantizeExactly : public ::testing::TestWithParam<ExactCase> {};

// Dithering or not: every error is zero, so nothing is spread.
TEST_P(CoreQuantizeExactly, GivesAFewColouredPictureItsOwnColoursInTheOrderTheyAppear) {
    const ExactCase& c = GetParam();
    const Picture p = fewColors(c.width, c.height, c.distinct);
    // Collects each colour at its first appearance in reading order. For 13 x 7 with five colours
    // the list starts (0, 0, 255), (2, 74, 253), (4, 148, 251), and the palette must have that
    // same order.
    std::vector<uint32_t> own;
    for (size_t i = 0; i < size_t{p.width} * p.height; ++i)
        if (std::find(own.begin(), own.end(), p.at(i)) == own.end()) own.push_back(p.at(i));
    // Guards the case itself: a picture too small to show every colour would make the comparison
    // weaker than its name says.
    ASSERT_EQ(own.size(), size_t(c.distinct));
    for (bool dither : {false, true}) {
        SCOPED_TRACE(dither ? "dithered" : "plain");
        const CoreFit fit = quantize(p, c.colors, dither);
        ASSERT_EQ(fit.result, PW_OK);
        EXPECT_EQ(fit.palette, own);
        for (size_t i = 0; i < fit.indices.size(); ++i) {
            // Checked first because the next line uses the index to look into the palette.
            ASSERT_LT(fit.indices[i], fit.palette.size()) << "pixel " << i;
            ASSERT_EQ(fit.palette[fit.indices[i]], p.at(i)) << "pixel " << i;
        }
    }
}

// Two cases fill the palette exactly, 17 into 17 and 256 into 256, where one colour more would
// need a real fit.
INSTANTIATE_TEST_SUITE_P(Few, CoreQuantizeExactly,
                         ::testing::Values(ExactCase{"two colours into two", 16, 9, 2, 2},
                                           ExactCase{"five colours into the default", 13, 7, 5, 0},
                                           ExactCase{"as many colours as entries", 21, 11, 17, 17},
                                           ExactCase{"256 colours into 256", 64, 16, 256, 256}),
                         pwtest::NameField{});

// Unweighted sum over the three channels: 0x010203 and 0x040603 are 9 + 16 + 0 = 25 apart. The
// largest possible sum, 3 * 255 * 255 = 195,075, fits easily in an int.
int squaredDistance(uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift : {16, 8, 0}) {
        const int d = int((a >> shift) & 255) - int((b >> shift) & 255);
        sum += d * d;
    }
    return sum;
}

TEST(CoreQuantize, FitsIntoThePaletteSizeAskedForWithEveryPixelAtItsNearestEntry) {
    for (const Picture& p : {gradient(96, 64), noise(256, 160)})
        for (uint32_t colors : {2u, 16u, 236u}) {
            SCOPED_TRACE(std::to_string(p.width) + " wide into " + std::to_string(colors));
            const CoreFit plain = quantize(p, colors, false), dithered = quantize(p, colors, true);
            ASSERT_EQ(plain.result, PW_OK);
            // Both pictures have far more colours than any size asked for, so the palette must
            // come out full.
            ASSERT_EQ(plain.palette.size(), colors);
            for (size_t i = 0; i < plain.indices.size(); ++i) {
                // Starts above the largest possible distance, so the first entry always replaces
                // it.
                int best = 1 << 30;
                for (uint32_t entry : plain.palette) best = std::min(best, squaredDistance(p.at(i), entry));
                // Distances are compared, not indices, because two entries can be equally near and
                // either is then a right answer.
                ASSERT_EQ(squaredDistance(p.at(i), plain.palette[plain.indices[i]]), best) << "pixel " << i;
            }
            ASSERT_EQ(dithered.result, PW_OK);
            // Dithering may choose an entry that is not the nearest, so only the range is checked
            // here, and below that it changed some pixel.
            EXPECT_LT(*std::max_element(dithered.indices.begin(), dithered.indices.end()), colors);
            EXPECT_NE(dithered.indices, plain.indices);
        }
}

TEST(CoreQuantize, TakesZeroColoursOrNoOptionsAs256WithoutDithering) {
    const Picture p = gradient(96, 64);
    const Image rgb = rgbImage(p);
    const CoreFit asked = quantize(p, 256, false);
    // A full palette shows that the picture has colours enough for the default size to matter; a
    // smaller one could come out alike for other sizes.
    ASSERT_EQ(asked.palette.size(), 256u);
    EXPECT_EQ(quantize(p, 0, false).indices, asked.indices);
    EXPECT_EQ(quantize(p, 0, false).palette, asked.palette);
    pw_image* out = nullptr;
    // Null options go through pw_quantize directly, since the quantize helper always passes a
    // filled structure.
    ASSERT_EQ(pw_quantize(rgb.get(), nullptr, &out), PW_OK);
    const Image owner(out);
    const CoreFit unasked = fitted(out);
    EXPECT_EQ(unasked.palette, asked.palette);
    EXPECT_EQ(unasked.indices, asked.indices);
}

// Both images lent, each row followed by bytes that are not the picture's: the indices
// and palette are those of compact images, and no byte past a row's pixels changes.
TEST(CoreQuantize, FillsALentImageWhoseRowsAreLongerThanItsWidth) {
    const Picture p = gradient(37, 19);
    // At 37 pixels wide the RGB rows are 116 bytes apart and the index rows 44, so code that took
    // the width for the stride would drift further with every row.
    const size_t rgbStride = size_t{p.width} * 3 + 5, indexStride = p.width + 7;
    std::vector<uint8_t> rgbBytes(rgbStride * p.height);
    for (uint32_t y = 0; y < p.height; ++y) {
        std::copy_n(p.rgb.data() + size_t{y} * p.width * 3, size_t{p.width} * 3, rgbBytes.data() + y * rgbStride);
        // The filler changes from row to row, so reading it as pixels would disturb the fit
        // instead of adding one constant colour.
        std::fill_n(rgbBytes.data() + y * rgbStride + size_t{p.width} * 3, 5, uint8_t(y * 41));
    }
    pw_image* rgb = nullptr;
    // Wrapping lends the vector's bytes to the image, so the vector is declared first and outlives
    // it.
    ASSERT_EQ(pw_image_wrap(&rgb, PW_PIXELS_RGB, p.width, p.height, rgbBytes.data(), rgbStride), PW_OK);
    const Image rgbOwner(rgb);
    for (bool dither : {false, true}) {
        SCOPED_TRACE(dither ? "dithered" : "plain");
        // A fresh buffer for each pass, so that a byte overwritten by the plain fit cannot be
        // blamed on the dithered one.
        std::vector<uint8_t> indexBytes(indexStride * p.height, kPadding);
        pw_image* target = nullptr;
        ASSERT_EQ(pw_image_wrap(&target, PW_PIXELS_INDEXED, p.width, p.height, indexBytes.data(), indexStride), PW_OK);
        const Image targetOwner(target);
        pw_image* given = target;
        const pw_quantize_options options{64, dither};
        ASSERT_EQ(pw_quantize(rgb, &options, &given), PW_OK);
        // A given image is filled in place, and the pointer must not be swapped for a new image.
        EXPECT_EQ(given, target);
        const CoreFit lent = fitted(target), compact = quantize(p, 64, dither);
        EXPECT_EQ(lent.palette, compact.palette);
        EXPECT_EQ(lent.indices, compact.indices);
        // The buffer holds a full stride for the last row too, so its seven trailing bytes are
        // checked like the others.
        for (uint32_t y = 0; y < p.height; ++y)
            for (size_t x = p.width; x < indexStride; ++x)
                ASSERT_EQ(indexBytes[y * indexStride + x], kPadding) << x << "," << y;
    }
}

TEST(CoreQuantize, RefusesWhatItCannotFitAndLeavesTheOutputAlone) {
    const Picture p = gradient(8, 6);
    const Image rgb = rgbImage(p);
    pw_image *indexed = nullptr, *otherSize = nullptr, *wrongKind = nullptr;
    ASSERT_EQ(pw_image_create(&indexed, PW_PIXELS_INDEXED, 8, 6), PW_OK);
    ASSERT_EQ(pw_image_create(&otherSize, PW_PIXELS_INDEXED, 8, 7), PW_OK);
    ASSERT_EQ(pw_image_create(&wrongKind, PW_PIXELS_RGB, 8, 6), PW_OK);
    const Image owners[] = {Image(indexed), Image(otherSize), Image(wrongKind)};
    // Each case has a single thing wrong, so the expected result can come only from that. One
    // colour is refused although zero is accepted as the default, and a wrong size has its own
    // error, unlike a wrong kind.
    const struct {
        const char* what;
        const pw_image* input;
        uint32_t colors;
        pw_image* given;
        pw_result result;
    } cases[] = {
        {"no picture", nullptr, 16, nullptr, PW_ERROR_ARGUMENT},
        {"an indexed picture", indexed, 16, nullptr, PW_ERROR_ARGUMENT},
        {"one colour", rgb.get(), 1, nullptr, PW_ERROR_ARGUMENT},
        {"257 colours", rgb.get(), 257, nullptr, PW_ERROR_ARGUMENT},
        {"an RGB image to fill", rgb.get(), 16, wrongKind, PW_ERROR_ARGUMENT},
        {"an image of another size to fill", rgb.get(), 16, otherSize, PW_ERROR_SIZE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const pw_quantize_options options{c.colors, 0};
        // Starts as the image to fill or as null, and must hold the same pointer after the
        // refusal.
        pw_image* out = c.given;
        EXPECT_EQ(pw_quantize(c.input, &options, &out), c.result);
        EXPECT_EQ(out, c.given);
        if (c.given) {
            // Set to a value other than the expected one, so the zero has to come from
            // pw_image_palette: a refused fit leaves the given image without a palette.
            uint32_t count = 99;
            pw_image_palette(c.given, &count);
            EXPECT_EQ(count, 0u);
        }
    }
    // With nowhere to put the result the call is refused, even though the picture is good and null
    // options are allowed.
    EXPECT_EQ(pw_quantize(rgb.get(), nullptr, nullptr), PW_ERROR_ARGUMENT);
}

}  // namespace
