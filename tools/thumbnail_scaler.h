// SPDX-License-Identifier: MIT
// Area averaging for thumbnails: each target pixel is the mean colour of the source area
// it covers, the source pixels that its edges cut weighted by the part inside. Rows come
// in one at a time, top first, so that a picture of any height is scaled in the memory of
// two target rows of sums.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The colour of each of the 256 values of an indexed row, red, green, blue.
using RgbOfValue = std::array<std::array<uint8_t, 3>, 256>;

class AreaScaler {
public:
    // From fromWidth x fromHeight into toWidth x toHeight pixels of red, green and blue at
    // to, rows toStride bytes apart. Every side from 1 up.
    AreaScaler(uint32_t fromWidth, uint32_t fromHeight, uint32_t toWidth, uint32_t toHeight, uint8_t* to,
               size_t toStride);
    // The next source row: fromWidth pixels of red, green, blue. Rows past the last are
    // not taken.
    void addRow(const uint8_t* rgb);
    // The next source row as fromWidth values, each shown as colours gives it.
    void addIndexedRow(const uint8_t* values, const RgbOfValue& colors);
    // True once every target row is written.
    bool done() const { return targetRow_ == toHeight_; }

private:
    // The source columns that target column x covers: first to last, the two ends
    // weighted by the part of them inside, those between whole.
    struct Span {
        uint32_t first, last, firstWeight, lastWeight;
    };
    // colourOf(i): the red, green, blue of the row's pixel i.
    template <typename ColourOf>
    void sumColumns(ColourOf colourOf);
    void spreadOverTargetRows();
    void addSums(uint64_t weight);
    void writeTargetRow();

    uint32_t fromWidth_, fromHeight_, toWidth_, toHeight_;
    uint8_t* to_;
    size_t toStride_;
    std::vector<Span> spans_;
    std::vector<uint64_t> columnSums_;  // the row being added, per target column and channel
    std::vector<uint64_t> areaSums_;    // the target row being made, per column and channel
    uint32_t sourceRow_ = 0, targetRow_ = 0;
};
