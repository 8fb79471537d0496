// SPDX-License-Identifier: MIT
// Filling a cell's short list of candidate palette entries for NearestColor.
#include "quantize/nearest_color.h"

#include <atomic>

#include "quantize/row_bands.h"

namespace pwcore {

namespace {

constexpr int kCellCount = 32 * 32 * 32;

// Squared distances from one palette channel value to the nearest and farthest values
// of the cell's range lo..lo+7.
struct Reach {
    int nearest, farthest;
};

Reach reach(int value, int lo) {
    const int hi = lo + 7;
    const int inside = value < lo ? lo - value : value > hi ? value - hi : 0;
    const int far = value - lo > hi - value ? value - lo : hi - value;
    return {inside * inside, far * far};
}

}  // namespace

NearestColor::NearestColor(const Color* palette, uint16_t count)
    : count_(count), cells_(kCellCount),
      candidates_(std::make_unique_for_overwrite<uint8_t[]>(size_t{kCellCount} * count)) {
    for (uint16_t i = 0; i < count; ++i)
        red_[i] = palette[i].red, green_[i] = palette[i].green, blue_[i] = palette[i].blue;
}

const NearestColor::Cell& NearestColor::fill(size_t at) {
    const int r0 = int(at >> 10) << 3, g0 = int((at >> 5) & 31) << 3, b0 = int(at & 31) << 3;
    int nearest[256];
    int bestFarthest = 1 << 30;
    for (uint16_t i = 0; i < count_; ++i) {
        const Reach r = reach(red_[i], r0), g = reach(green_[i], g0), b = reach(blue_[i], b0);
        nearest[i] = r.nearest + g.nearest + b.nearest;
        const int farthest = r.farthest + g.farthest + b.farthest;
        if (farthest < bestFarthest) bestFarthest = farthest;
    }
    Cell& cell = cells_[at];
    cell.start = uint32_t(at * count_);
    uint8_t* out = candidates_.get() + cell.start;
    uint16_t found = 0;
    for (uint16_t i = 0; i < count_; ++i)
        if (nearest[i] <= bestFarthest) out[found++] = uint8_t(i);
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
