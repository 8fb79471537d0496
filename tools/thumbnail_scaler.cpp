// SPDX-License-Identifier: MIT
#include "thumbnail_scaler.h"

#include <algorithm>

// In source columns' units of 1/toWidth, source column i spans [i toWidth, (i+1) toWidth)
// and target column x spans [x fromWidth, (x+1) fromWidth): the overlaps are whole
// numbers, adding up to fromWidth for every target column; rows alike with the heights.
// So a sum of a target pixel is at most 255 x fromWidth x fromHeight, below 2^40 for
// sides up to 65535, and its mean is exact before the one rounding.
AreaScaler::AreaScaler(uint32_t fromWidth, uint32_t fromHeight, uint32_t toWidth, uint32_t toHeight, uint8_t* to,
                       size_t toStride)
    : fromWidth_(fromWidth), fromHeight_(fromHeight), toWidth_(toWidth), toHeight_(toHeight), to_(to),
      toStride_(toStride), spans_(toWidth), columnSums_(size_t{toWidth} * 3), areaSums_(size_t{toWidth} * 3),
      rgbRow_(size_t{fromWidth} * 3) {
    for (uint32_t x = 0; x < toWidth; ++x) {
        const uint64_t start = uint64_t{x} * fromWidth, end = start + fromWidth;
        Span& s = spans_[x];
        s.first = static_cast<uint32_t>(start / toWidth);
        s.last = static_cast<uint32_t>((end - 1) / toWidth);
        s.firstWeight = static_cast<uint32_t>(std::min<uint64_t>(end, (uint64_t{s.first} + 1) * toWidth) - start);
        s.lastWeight = s.last > s.first ? static_cast<uint32_t>(end - uint64_t{s.last} * toWidth) : 0;
    }
}

void AreaScaler::sumColumns(const uint8_t* rgb) {
    for (uint32_t x = 0; x < toWidth_; ++x) {
        const Span& s = spans_[x];
        for (int c = 0; c < 3; ++c) {
            const uint8_t* p = rgb + size_t{s.first} * 3 + c;
            uint32_t whole = 0;
            for (uint32_t i = s.first + 1; i < s.last; ++i) whole += p[size_t{i - s.first} * 3];
            uint32_t sum = p[0] * s.firstWeight + whole * toWidth_;
            if (s.last > s.first) sum += p[size_t{s.last - s.first} * 3] * s.lastWeight;
            columnSums_[size_t{x} * 3 + c] = sum;
        }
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
    sumColumns(rgb);
    uint64_t at = uint64_t{sourceRow_} * toHeight_;
    const uint64_t end = at + toHeight_;
    // A source row ends in the target row it starts in, or runs on into the next ones.
    while (at < end && targetRow_ < toHeight_) {
        const uint64_t targetEnd = (uint64_t{targetRow_} + 1) * fromHeight_;
        const uint64_t inside = std::min(end, targetEnd) - at;
        addSums(inside);
        at += inside;
        if (at == targetEnd) writeTargetRow();
    }
    ++sourceRow_;
}

void AreaScaler::addIndexedRow(const uint8_t* values, const RgbOfValue& colors) {
    uint8_t* rgb = rgbRow_.data();
    for (uint32_t x = 0; x < fromWidth_; ++x, rgb += 3) {
        const std::array<uint8_t, 3>& c = colors[values[x]];
        rgb[0] = c[0];
        rgb[1] = c[1];
        rgb[2] = c[2];
    }
    addRow(rgbRow_.data());
}
