// SPDX-License-Identifier: MIT
// The nearest palette colour of any 24-bit colour, exact, by squared distance in RGB.
// Colour space is split into 32x32x32 cells; the first time a colour of a cell is asked
// for, the cell keeps the few palette entries that can be nearest to any point in it
// (those whose nearest point of the cell is no farther than the best farthest point of
// any entry), nearest first, so that later colours of the cell search those alone and
// stop at the first that cannot be nearer than the best found. The cells a picture
// uses can also be filled beforehand, in bands of threads, after which look-ups change
// nothing and any number of threads may make them. Internal to the core (the quantizer).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "quantize/quantize.h"

namespace pwcore {

class NearestColor {
public:
    NearestColor(const Color* palette, uint16_t count);

    uint8_t find(int red, int green, int blue) {
        const size_t at = cellOf(red, green, blue);
        const Cell& filled = cells_[at].count ? cells_[at] : fill(at);
        return searchAmong(filled, red, green, blue);
    }
    // Fills the cells of every colour of the picture, on `bands` threads.
    void prepareFor(const RgbPicture& picture, unsigned bands);
    // For a colour whose cell is filled (prepareFor); safe from many threads.
    uint8_t findFilled(int red, int green, int blue) const {
        return searchAmong(cells_[cellOf(red, green, blue)], red, green, blue);
    }

private:
    struct Cell {
        uint32_t start = 0;  // into candidates_
        uint16_t count = 0;  // 0: not yet filled
    };

    static size_t cellOf(int red, int green, int blue) {
        return size_t((red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3));
    }
    const Cell& fill(size_t at);
    // The nearest candidate, the one of lowest index among equals; bounds hold each
    // candidate's least distance to the cell over four, rising.
    uint8_t searchAmong(const Cell& cell, int red, int green, int blue) const {
        const uint8_t* c = candidates_.get() + cell.start;
        const uint16_t* bounds = bounds_.get() + cell.start;
        uint8_t best = c[0];
        int bestDistance = distance(best, red, green, blue);
        for (uint16_t i = 1; i < cell.count && int{bounds[i]} * 4 <= bestDistance; ++i) {
            const int d = distance(c[i], red, green, blue);
            if (d < bestDistance || (d == bestDistance && c[i] < best)) bestDistance = d, best = c[i];
        }
        return best;
    }
    int distance(uint8_t index, int red, int green, int blue) const {
        const int r = red - red_[index], g = green - green_[index], b = blue - blue_[index];
        return r * r + g * g + b * b;
    }

    int red_[256], green_[256], blue_[256];
    uint16_t count_;
    std::vector<Cell> cells_;
    std::unique_ptr<uint8_t[]> candidates_;  // every cell's room for the whole palette, touched as filled
    std::unique_ptr<uint16_t[]> bounds_;     // beside each candidate, its least distance over four
};

}  // namespace pwcore
