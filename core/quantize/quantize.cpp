// SPDX-License-Identifier: MIT
// Fitting a true-colour picture into a palette: its own colours when it has few enough,
// otherwise a palette cut among its colours (or Wu's grid), refined by k-means passes over
// the picture's distinct colours while they are few enough to count and over its pixels
// beyond, with every pixel mapped to its nearest entry, or by the diffusion of
// diffusion.h with one more move of the palette after a first dithered map.
#include "quantize/quantize.h"

#include <algorithm>
#include <vector>

#include "quantize/color_histogram.h"
#include "quantize/diffusion.h"
#include "quantize/distinct_cuts.h"
#include "quantize/pixel_kmeans.h"
#include "quantize/refine_palette.h"
#include "quantize/row_bands.h"
#include "quantize/wu_palette.h"

namespace pwcore {

namespace {

// Distinct colours up to which the palette is refined over the picture's own colours and
// the pixels are mapped through the table of them; past it (photographs, whose colours run
// to tens of thousands within the first rows) the passes run over the pixels.
constexpr size_t kMostDistinct = size_t{1} << 15;
// Distinct colours up to which the palette is cut among the colours themselves rather
// than among the cells of Wu's grid (see distinct_cuts.h), and up to which it is cut so
// alone, without trying Wu's too.
constexpr size_t kMostCutDistinctly = 8192, kMostCutOnly = 2048;
constexpr int kRefinePasses = 12, kTrialPasses = 3;
// Passes over every pixel of a picture of more colours than are counted, each as dear as
// mapping the picture once.
constexpr int kPixelPasses = 4;
// Moves of the palette after a dithered map, before the last one.
constexpr int kDitheredPasses = 1;
// A dithered fit's weight of a pixel that takes no error, and what a smooth one adds.
constexpr uint64_t kRoughWeight = 16, kSmoothBonus = 32;

// The palette of the counted colours, refined, with each colour's entry: cut among the
// colours, or from Wu's grid, or (`tryBoth`, for the colours between) whichever of the two
// leaves less error, each landing in a different local best of the k-means passes. A
// dithered fit takes the cut alone: the least error undithered is not the best dithered.
uint16_t fitPalette(const std::vector<ColorPoint>& points, uint16_t colors, bool tryBoth, Color* palette,
                    std::vector<uint8_t>& entryOf) {
    const ColorPoint* p = points.data();
    if (points.size() <= kMostCutDistinctly) {
        std::vector<ColorPoint> reordered = points;
        const uint16_t count = cutDistinctColors(reordered, colors, palette);
        if (points.size() <= kMostCutOnly || !tryBoth) {
            refinePalette(p, points.size(), kRefinePasses, palette, count, entryOf.data());
            return count;
        }
        // Both tried for a few passes; the one of less error then takes the rest.
        const uint64_t error = refinePalette(p, points.size(), kTrialPasses, palette, count, entryOf.data());
        Color grid[256];
        std::vector<uint8_t> gridEntryOf(points.size());
        const uint16_t gridCount = chooseWuPalette(p, points.size(), colors, grid);
        if (refinePalette(p, points.size(), kTrialPasses, grid, gridCount, gridEntryOf.data()) >= error) {
            refinePalette(p, points.size(), kRefinePasses - kTrialPasses, palette, count, entryOf.data());
            return count;
        }
        std::copy(grid, grid + gridCount, palette);
        refinePalette(p, points.size(), kRefinePasses - kTrialPasses, palette, gridCount, entryOf.data());
        return gridCount;
    }
    const uint16_t count = chooseWuPalette(p, points.size(), colors, palette);
    refinePalette(p, points.size(), kRefinePasses, palette, count, entryOf.data());
    return count;
}

// Every pixel to the entry of its colour in the table; a run of one colour looks it up once.
void mapThroughTable(const RgbPicture& picture, const ColorHistogram& table, const std::vector<uint8_t>& entryOf,
                     uint8_t* indices, size_t indexStride) {
    for (uint32_t y = 0; y < picture.height; ++y) {
        const uint8_t* p = picture.pixels + y * picture.stride;
        uint8_t* out = indices + y * indexStride;
        const uint8_t* last = p;
        uint8_t lastEntry = entryOf[table.indexOf(p)];
        for (uint32_t x = 0; x < picture.width; ++x, p += 3) {
            if (p[0] != last[0] || p[1] != last[1] || p[2] != last[2]) last = p, lastEntry = entryOf[table.indexOf(p)];
            out[x] = lastEntry;
        }
    }
}

// For a dithered fit, the picture's colours weighed by how smooth their pixels lie: the
// dither hides the palette's steps in a busy area but not in a smooth one, which the
// palette then follows more closely (SSIM gains more than PSNR loses).
std::vector<ColorPoint> weighedBySmoothness(const RgbPicture& picture, const ColorHistogram& table,
                                            const std::vector<uint8_t>& map) {
    std::vector<ColorPoint> points = table.points();
    for (ColorPoint& p : points) p.weight = 0;
    for (uint32_t y = 0; y < picture.height; ++y) {
        const uint8_t* p = picture.pixels + y * picture.stride;
        const uint8_t* smooth = map.data() + size_t{y} * picture.width;
        for (uint32_t x = 0; x < picture.width; ++x, p += 3)
            points[table.indexOf(p)].weight += kRoughWeight + uint64_t{smooth[x]} * kSmoothBonus / 255;
    }
    return points;
}

std::vector<uint8_t> ditherMap(const RgbPicture& picture, unsigned bands) {
    std::vector<uint8_t> map(size_t{picture.width} * picture.height);
    makeDitherMap(picture, bands, map.data());
    return map;
}

// The dithered map, twice: the first moves every entry onto the mean of the pixels that
// took it, so that the palette is the one the dithered picture is best drawn with.
void mapDithered(const RgbPicture& picture, const std::vector<uint8_t>& map, Color* palette, uint16_t count,
                 uint8_t* indices, size_t indexStride) {
    std::vector<ColorSums> sums(256);
    for (int pass = 0; pass < kDitheredPasses; ++pass) {
        std::fill(sums.begin(), sums.end(), ColorSums{});
        mapWithDiffusion(picture, map.data(), palette, count, indices, indexStride, sums.data());
        if (!moveToMeans(sums.data(), palette, count)) return;
    }
    mapWithDiffusion(picture, map.data(), palette, count, indices, indexStride, nullptr);
}

}  // namespace

uint16_t quantizePicture(const RgbPicture& picture, uint16_t colors, bool dither, Color* palette,
                         uint8_t* indices, size_t indexStride, unsigned threads) {
    if (colors == 0 || colors > 256 || !picture.pixels || picture.width == 0 || picture.height == 0) return 0;
    const unsigned bands = bandCount(threads, picture.width, picture.height);
    const ColorHistogram table(picture, kMostDistinct);
    if (table.full()) {
        const uint16_t count = chooseWuPalette(picture, colors, palette);
        refineOverPixels(picture, kPixelPasses, bands, palette, count, indices, indexStride);
        if (dither) mapDithered(picture, ditherMap(picture, bands), palette, count, indices, indexStride);
        return count;
    }
    const std::vector<ColorPoint>& points = table.points();
    std::vector<uint8_t> entryOf(points.size());
    if (points.size() <= colors) {
        // Few enough colours: the picture's own, in the order they first appear.
        for (size_t i = 0; i < points.size(); ++i)
            palette[i] = {points[i].red, points[i].green, points[i].blue}, entryOf[i] = uint8_t(i);
        mapThroughTable(picture, table, entryOf, indices, indexStride);
        return uint16_t(points.size());
    }
    if (!dither) {
        const uint16_t count = fitPalette(points, colors, true, palette, entryOf);
        mapThroughTable(picture, table, entryOf, indices, indexStride);
        return count;
    }
    const std::vector<uint8_t> map = ditherMap(picture, bands);
    const std::vector<ColorPoint> weighed = weighedBySmoothness(picture, table, map);
    const uint16_t count = fitPalette(weighed, colors, false, palette, entryOf);
    mapDithered(picture, map, palette, count, indices, indexStride);
    return count;
}

}  // namespace pwcore
