// SPDX-License-Identifier: MIT
#include "thumbnail_scaler.h"

#include <algorithm>

// In source columns' units of 1/toWidth, source column i spans [i toWidth, (i+1) toWidth)
// and target column x spans [x fromWidth, (x+1) fromWidth): the overlaps are whole
// numbers, adding up to fromWidth for every target column; rows alike with the heights.
// So a sum of a target pixel is at most 255 x fromWidth x fromHeight, far below 2^64 for
// any picture that memory holds, and its mean is exact before the one rounding; a row's
// column sums, at most 255 x fromWidth, are 64-bit too, for sides past 2^24.
AreaScaler::AreaScaler(uint32_t fromWidth, uint32_t fromHeight, uint32_t toWidth, uint32_t toHeight, uint8_t* to,
                       size_t toStride)
    : fromWidth_(fromWidth), fromHeight_(fromHeight), toWidth_(toWidth), toHeight_(toHeight), to_(to),
      toStride_(toStride), spans_(toWidth), columnSums_(size_t{toWidth} * 3), areaSums_(size_t{toWidth} * 3) {
    for (uint32_t x = 0; x < toWidth; ++x) {
        const uint64_t start = uint64_t{x} * fromWidth, end = start + fromWidth;
        Span& s = spans_[x];
        s.first = static_cast<uint32_t>(start / toWidth);
        s.last = static_cast<uint32_t>((end - 1) / toWidth);
        s.firstWeight = static_cast<uint32_t>(std::min<uint64_t>(end, (uint64_t{s.first} + 1) * toWidth) - start);
        s.lastWeight = s.last > s.first ? static_cast<uint32_t>(end - uint64_t{s.last} * toWidth) : 0;
    }
}

template <typename ColourOf>
void AreaScaler::sumColumns(ColourOf colourOf) {
    uint64_t* sums = columnSums_.data();
    for (uint32_t x = 0; x < toWidth_; ++x, sums += 3) {
        const Span& s = spans_[x];
        uint64_t r = 0, g = 0, b = 0;
        for (uint32_t i = s.first + 1; i < s.last; ++i) {
            const uint8_t* c = colourOf(i);
            r += c[0], g += c[1], b += c[2];
        }
        r *= toWidth_, g *= toWidth_, b *= toWidth_;
        const uint8_t* first = colourOf(s.first);
        r += uint64_t{first[0]} * s.firstWeight, g += uint64_t{first[1]} * s.firstWeight,
            b += uint64_t{first[2]} * s.firstWeight;
        if (s.last > s.first) {
            const uint8_t* last = colourOf(s.last);
            r += uint64_t{last[0]} * s.lastWeight, g += uint64_t{last[1]} * s.lastWeight,
                b += uint64_t{last[2]} * s.lastWeight;
        }
        sums[0] = r, sums[1] = g, sums[2] = b;
    }
}

void AreaScaler::addSums(uint64_t weight) {
    for (size_t k = 0; k < areaSums_.size(); ++k) areaSums_[k] += columnSums_[k] * weight;
}

void AreaScaler::writeTargetRow() {
    const uint64_t area = uint64_t{fromWidth_} * fromHeight_;
    uint8_t* row = to_ + size_t{targetRow_} * toStride_;
    for (size_t k = 0; k < areaSums_.size(); ++k) {
        row[k] = static_cast<uint8_t>((areaSums_[k] + area / 2) / area);
        areaSums_[k] = 0;
    }
    ++targetRow_;
}

void AreaScaler::addRow(const uint8_t* rgb) {
    if (sourceRow_ == fromHeight_) return;
    sumColumns([rgb](uint32_t i) { return rgb + size_t{i} * 3; });
    spreadOverTargetRows();
}

void AreaScaler::addIndexedRow(const uint8_t* values, const RgbOfValue& colors) {
    if (sourceRow_ == fromHeight_) return;
    sumColumns([values, &colors](uint32_t i) { return colors[values[i]].data(); });
    spreadOverTargetRows();
}

// The row just summed, into the target rows it covers: the one it starts in, or on into
// the next ones, each written once its last source row is in.
void AreaScaler::spreadOverTargetRows() {
    uint64_t at = uint64_t{sourceRow_} * toHeight_;
    const uint64_t end = at + toHeight_;
    while (at < end && targetRow_ < toHeight_) {
        const uint64_t targetEnd = (uint64_t{targetRow_} + 1) * fromHeight_;
        const uint64_t inside = std::min(end, targetEnd) - at;
        addSums(inside);
        at += inside;
        if (at == targetEnd) writeTargetRow();
    }
    ++sourceRow_;
}
