// SPDX-License-Identifier: MIT
// The dither map and the diffusion of diffusion.h.
#include "quantize/diffusion.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "quantize/nearest_color.h"
#include "quantize/row_bands.h"

namespace pwcore {

namespace {

// Contrast (the largest sum of channel differences to a neighbour) up to which a pixel
// takes all the error, and from which it takes the least part (of 255), which still keeps
// the mean colour of busy areas; tuned on the quantizer's benchmark pictures for PSNR and
// SSIM together (more dither lifts SSIM on smooth pictures and lowers it on grainy ones).
constexpr int kSmooth = 3, kRough = 24, kLeast = 64;
// The error a pixel may carry, per channel; the part of its own error passed on, in
// sixteenths, less for a small error (the sum over channels at most kSmallError), which
// the palette nearly matches and whose dither is noise more than shading; and the squared
// distance from a pixel's own colour to an entry within which the pixel takes that entry
// and passes nothing on (flat areas stay clean).
constexpr int kMostError = 40;
constexpr int kKept = 14, kKeptSmall = 10, kSmallError = 8;
constexpr int kClose = 3;

int contrast(const uint8_t* a, const uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

uint8_t weightOf(int c) {
    if (c <= kSmooth) return 255;
    if (c >= kRough) return kLeast;
    return uint8_t(255 - (255 - kLeast) * (c - kSmooth) / (kRough - kSmooth));
}

// The weight of each pixel of rows [first, end) from its own contrast.
void weighRows(const RgbPicture& picture, uint32_t first, uint32_t end, uint8_t* map) {
    const uint32_t w = picture.width;
    for (uint32_t y = first; y < end; ++y) {
        const uint8_t* row = picture.pixels + y * picture.stride;
        const uint8_t* up = y > 0 ? row - picture.stride : nullptr;
        const uint8_t* down = y + 1 < picture.height ? row + picture.stride : nullptr;
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = row + size_t{x} * 3;
            int c = 0;
            if (x > 0) c = std::max(c, contrast(p, p - 3));
            if (x + 1 < w) c = std::max(c, contrast(p, p + 3));
            if (up) c = std::max(c, contrast(p, up + size_t{x} * 3));
            if (down) c = std::max(c, contrast(p, down + size_t{x} * 3));
            map[size_t{y} * w + x] = weightOf(c);
        }
    }
}

// Each pixel of rows [first, end) the least weight of its 3x3 neighbourhood, so that the
// pixels beside an edge take little error across it.
void spreadRows(const uint8_t* weights, uint32_t width, uint32_t height, uint32_t first, uint32_t end, uint8_t* map) {
    for (uint32_t y = first; y < end; ++y) {
        const uint32_t top = y > 0 ? y - 1 : y, bottom = y + 1 < height ? y + 1 : y;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t left = x > 0 ? x - 1 : x, right = x + 1 < width ? x + 1 : x;
            uint8_t least = 255;
            for (uint32_t v = top; v <= bottom; ++v)
                for (uint32_t u = left; u <= right; ++u) least = std::min(least, weights[size_t{v} * width + u]);
            map[size_t{y} * width + x] = least;
        }
    }
}

// The serpentine diffusion, errors in sixteenths with a spare pixel at either end.
class Diffusion {
public:
    Diffusion(const RgbPicture& picture, const uint8_t* map, const Color* palette, NearestColor& nearest,
              ColorSums* sums)
        : picture_(picture), map_(map), palette_(palette), nearest_(nearest), sums_(sums),
          row_((picture.width + 2) * 3), next_((picture.width + 2) * 3) {}

    void mapRow(uint32_t y, uint8_t* out) {
        const bool leftward = y & 1;
        const int step = leftward ? -1 : 1;
        const uint8_t* in = picture_.pixels + y * picture_.stride;
        const uint8_t* weights = map_ + size_t{y} * picture_.width;
        std::fill(next_.begin(), next_.end(), 0);
        for (uint32_t i = 0; i < picture_.width; ++i) {
            const uint32_t x = leftward ? picture_.width - 1 - i : i;
            out[x] = mapPixel(in + size_t{x} * 3, weights[x], (size_t{x} + 1) * 3, step);
        }
        row_.swap(next_);
    }

private:
    uint8_t mapPixel(const uint8_t* pixel, int weight, size_t at, int step) {
        const uint8_t own = nearest_.find(pixel[0], pixel[1], pixel[2]);
        if (distance(pixel, palette_[own]) <= kClose) {
            if (sums_) sums_[own].add(pixel[0], pixel[1], pixel[2], 1);
            return own;
        }
        int value[3];
        for (int c = 0; c < 3; ++c) {
            const int carried = std::clamp(row_[at + c] * weight / (255 * 16), -kMostError, kMostError);
            value[c] = std::clamp(pixel[c] + carried, 0, 255);
        }
        const uint8_t index = nearest_.find(value[0], value[1], value[2]);
        const Color& chosen = palette_[index];
        if (sums_) sums_[index].add(pixel[0], pixel[1], pixel[2], 1);
        const int e0 = value[0] - chosen.red, e1 = value[1] - chosen.green, e2 = value[2] - chosen.blue;
        const int kept = std::abs(e0) + std::abs(e1) + std::abs(e2) <= kSmallError ? kKeptSmall : kKept;
        const int error[3] = {e0 * kept, e1 * kept, e2 * kept};
        const size_t ahead = at + size_t(step * 3), behind = at - size_t(step * 3);
        for (int c = 0; c < 3; ++c) {
            row_[ahead + c] += error[c] * 7 / 16;
            next_[behind + c] += error[c] * 3 / 16;
            next_[at + c] += error[c] * 5 / 16;
            next_[ahead + c] += error[c] / 16;
        }
        return index;
    }

    static int distance(const uint8_t* p, const Color& c) {
        const int r = p[0] - c.red, g = p[1] - c.green, b = p[2] - c.blue;
        return r * r + g * g + b * b;
    }

    const RgbPicture& picture_;
    const uint8_t* map_;
    const Color* palette_;
    NearestColor& nearest_;
    ColorSums* sums_;
    std::vector<int> row_, next_;
};

}  // namespace

void makeDitherMap(const RgbPicture& picture, unsigned bands, uint8_t* map) {
    std::vector<uint8_t> weights(size_t{picture.width} * picture.height);
    forEachBand(picture.height, bands,
                [&](uint32_t first, uint32_t end, unsigned) { weighRows(picture, first, end, weights.data()); });
    forEachBand(picture.height, bands, [&](uint32_t first, uint32_t end, unsigned) {
        spreadRows(weights.data(), picture.width, picture.height, first, end, map);
    });
}

void mapWithDiffusion(const RgbPicture& picture, const uint8_t* map, const Color* palette, uint16_t entries,
                      uint8_t* indices, size_t indexStride, ColorSums* sums) {
    NearestColor nearest(palette, entries);
    Diffusion diffusion(picture, map, palette, nearest, sums);
    for (uint32_t y = 0; y < picture.height; ++y) diffusion.mapRow(y, indices + y * indexStride);
}

}  // namespace pwcore
