// SPDX-License-Identifier: MIT
// Filling a cell's short list of candidate palette entries for NearestColor.
#include "quantize/nearest_color.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "quantize/row_bands.h"

namespace pwcore {

namespace {

constexpr int kCellCount = 32 * 32 * 32;

}  // namespace

NearestColor::NearestColor(const Color* palette, uint16_t count)
    : count_(count), cells_(kCellCount),
      candidates_(std::make_unique_for_overwrite<uint8_t[]>(size_t{kCellCount} * count)),
      bounds_(std::make_unique_for_overwrite<uint16_t[]>(size_t{kCellCount} * count)) {
    for (uint16_t i = 0; i < count; ++i)
        red_[i] = palette[i].red, green_[i] = palette[i].green, blue_[i] = palette[i].blue;
}

const NearestColor::Cell& NearestColor::fill(size_t at) {
    const int r0 = int(at >> 10) << 3, g0 = int((at >> 5) & 31) << 3, b0 = int(at & 31) << 3;
    // Per entry, the squared distance to the cell's nearest point and to its farthest,
    // branch-free so that the loop runs on vectors.
    int nearest[256];
    int bestFarthest = 1 << 30;
    for (uint16_t i = 0; i < count_; ++i) {
        const int r = red_[i] - r0, g = green_[i] - g0, b = blue_[i] - b0;
        const int rIn = std::max({0, -r, r - 7}), gIn = std::max({0, -g, g - 7}), bIn = std::max({0, -b, b - 7});
        const int rFar = std::max(std::abs(r), std::abs(r - 7)), gFar = std::max(std::abs(g), std::abs(g - 7)),
                  bFar = std::max(std::abs(b), std::abs(b - 7));
        nearest[i] = rIn * rIn + gIn * gIn + bIn * bIn;
        bestFarthest = std::min(bestFarthest, rFar * rFar + gFar * gFar + bFar * bFar);
    }
    // The candidates by their nearest distance, so that a search stops at the first whose
    // nearest point of the cell is farther than the best found.
    uint32_t order[256];
    uint16_t found = 0;
    for (uint16_t i = 0; i < count_; ++i)
        if (nearest[i] <= bestFarthest) order[found++] = uint32_t(nearest[i]) << 8 | i;
    std::sort(order, order + found);
    Cell& cell = cells_[at];
    cell.start = uint32_t(at * count_);
    uint8_t* out = candidates_.get() + cell.start;
    uint16_t* bounds = bounds_.get() + cell.start;
    for (uint16_t k = 0; k < found; ++k) out[k] = uint8_t(order[k] & 255), bounds[k] = uint16_t(order[k] >> 10);
    cell.count = found;
    return cell;
}

// The cells in use are marked by bands of rows, then filled by bands of cells.
void NearestColor::prepareFor(const RgbPicture& picture, unsigned bands) {
    std::vector<std::atomic<uint8_t>> used(kCellCount);
    forEachBand(picture.height, bands, [&](uint32_t first, uint32_t end, unsigned) {
        for (uint32_t y = first; y < end; ++y) {
            const uint8_t* p = picture.pixels + y * picture.stride;
            for (uint32_t x = 0; x < picture.width; ++x, p += 3) {
                std::atomic<uint8_t>& mark = used[cellOf(p[0], p[1], p[2])];
                if (!mark.load(std::memory_order_relaxed)) mark.store(1, std::memory_order_relaxed);
            }
        }
    });
    forEachBand(kCellCount, bands, [&](uint32_t first, uint32_t end, unsigned) {
        for (uint32_t at = first; at < end; ++at)
            if (used[at].load(std::memory_order_relaxed) && cells_[at].count == 0) fill(at);
    });
}

}  // namespace pwcore
