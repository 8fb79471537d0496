// SPDX-License-Identifier: MIT
// Fitting a true-colour picture into a palette: its own colours when it has few enough,
// otherwise Wu's palette, refined by k-means passes over the picture's distinct colours
// while they are few enough to count, with every pixel mapped to its nearest entry, or
// spread by Floyd-Steinberg error diffusion.
#include "quantize/quantize.h"

#include <algorithm>
#include <vector>

#include "quantize/color_histogram.h"
#include "quantize/distinct_cuts.h"
#include "quantize/nearest_color.h"
#include "quantize/refine_palette.h"
#include "quantize/wu_palette.h"

namespace pwcore {

namespace {

// Distinct colours up to which the palette is refined over the picture's own colours and
// the pixels are mapped through the table of them; past it (photographs, whose colours run
// to tens of thousands within the first rows) Wu's palette stands as cut.
constexpr size_t kMostDistinct = size_t{1} << 15;
// Distinct colours up to which the palette is cut among the colours themselves rather
// than among the cells of Wu's grid (see distinct_cuts.h).
constexpr size_t kMostCutDistinctly = 2048;
constexpr int kRefinePasses = 3;

uint16_t choosePalette(const std::vector<ColorPoint>& points, uint16_t colors, Color* palette) {
    if (points.size() > kMostCutDistinctly) return chooseWuPalette(points.data(), points.size(), colors, palette);
    std::vector<ColorPoint> reordered = points;
    return cutDistinctColors(reordered, colors, palette);
}

uint32_t packed(const uint8_t* p) { return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]; }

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

// Each pixel to its nearest entry; a pixel of the same colour as the one before it
// (flat areas, drawn pictures) skips the search.
void mapToNearest(const RgbPicture& picture, NearestColor& nearest, uint8_t* indices, size_t indexStride) {
    for (uint32_t y = 0; y < picture.height; ++y) {
        const uint8_t* p = picture.pixels + y * picture.stride;
        uint8_t* out = indices + y * indexStride;
        uint32_t last = packed(p);
        uint8_t lastIndex = nearest.find(p[0], p[1], p[2]);
        for (uint32_t x = 0; x < picture.width; ++x, p += 3) {
            const uint32_t rgb = packed(p);
            if (rgb != last) last = rgb, lastIndex = nearest.find(p[0], p[1], p[2]);
            out[x] = lastIndex;
        }
    }
}

// Floyd-Steinberg error diffusion, serpentine. The errors of the row and of the next are
// kept in sixteenths, with a spare pixel at either end; a pixel plus its error is clamped
// to 0..255, which keeps every error within one pixel's range.
class Diffusion {
public:
    Diffusion(const RgbPicture& picture, const Color* palette, NearestColor& nearest)
        : picture_(picture), palette_(palette), nearest_(nearest), row_((picture.width + 2) * 3),
          next_((picture.width + 2) * 3) {}

    void mapRow(uint32_t y, uint8_t* out) {
        const bool leftward = y & 1;
        const int step = leftward ? -1 : 1;
        const uint8_t* in = picture_.pixels + y * picture_.stride;
        std::fill(next_.begin(), next_.end(), 0);
        for (uint32_t i = 0; i < picture_.width; ++i) {
            const uint32_t x = leftward ? picture_.width - 1 - i : i;
            out[x] = mapPixel(in + size_t{x} * 3, (size_t{x} + 1) * 3, step);
        }
        row_.swap(next_);
    }

private:
    uint8_t mapPixel(const uint8_t* pixel, size_t at, int step) {
        int value[3];
        for (int c = 0; c < 3; ++c) value[c] = std::clamp(pixel[c] + ((row_[at + c] + 8) >> 4), 0, 255);
        const uint8_t index = nearest_.find(value[0], value[1], value[2]);
        const Color& chosen = palette_[index];
        const int error[3] = {value[0] - chosen.red, value[1] - chosen.green, value[2] - chosen.blue};
        const size_t ahead = at + size_t(step * 3), behind = at - size_t(step * 3);
        for (int c = 0; c < 3; ++c) {
            row_[ahead + c] += error[c] * 7;
            next_[behind + c] += error[c] * 3;
            next_[at + c] += error[c] * 5;
            next_[ahead + c] += error[c];
        }
        return index;
    }

    const RgbPicture& picture_;
    const Color* palette_;
    NearestColor& nearest_;
    std::vector<int> row_, next_;
};

void mapWithDither(const RgbPicture& picture, const Color* palette, NearestColor& nearest, uint8_t* indices,
                   size_t indexStride) {
    Diffusion diffusion(picture, palette, nearest);
    for (uint32_t y = 0; y < picture.height; ++y) diffusion.mapRow(y, indices + y * indexStride);
}

}  // namespace

uint16_t quantizePicture(const RgbPicture& picture, uint16_t colors, bool dither, Color* palette,
                         uint8_t* indices, size_t indexStride) {
    if (colors == 0 || colors > 256 || !picture.pixels || picture.width == 0 || picture.height == 0) return 0;
    const ColorHistogram table(picture, kMostDistinct);
    if (table.full()) {
        const uint16_t count = chooseWuPalette(picture, colors, palette);
        NearestColor nearest(palette, count);
        if (dither)
            mapWithDither(picture, palette, nearest, indices, indexStride);
        else
            mapToNearest(picture, nearest, indices, indexStride);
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
    const uint16_t count = choosePalette(points, colors, palette);
    refinePalette(points.data(), points.size(), kRefinePasses, palette, count, entryOf.data());
    if (dither) {
        NearestColor nearest(palette, count);
        mapWithDither(picture, palette, nearest, indices, indexStride);
    } else {
        mapThroughTable(picture, table, entryOf, indices, indexStride);
    }
    return count;
}

}  // namespace pwcore
