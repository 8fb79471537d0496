// SPDX-License-Identifier: MIT
#include "stretch.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Source position of each destination step, floor(step * srcLength / length),
// advanced by an accumulator.
class Stepper {
public:
    Stepper(int start, int srcLength, int length)
        : position_(start), whole_(srcLength / length), part_(srcLength % length), length_(length) {}
    int position() const { return position_; }
    void advance() {
        position_ += whole_;
        error_ += part_;
        if (error_ >= length_) {
            error_ -= length_;
            ++position_;
        }
    }

private:
    int position_;
    int whole_, part_, length_;
    int error_ = 0;
};

// How the columns of every row are stepped, worked out once per paste: the visible run
// of destination columns, and for each the source column, counted from the run's
// first source column.
struct ColumnPlan {
    int from = -1, to = -1;  // destination columns with a source pixel, inclusive
    int firstSource = 0;     // source column of the first of them
    int sourceSpan = 0;      // source columns the run reads
    const int* offsets = nullptr;
    // Same width: the row is one translated copy. Widening: each source pixel is
    // translated once and stored as often as it repeats, at most widest times.
    bool straight = false, widening = false;
    const int* repeats = nullptr;
    int widest = 0;
    int count() const { return to - from + 1; }
};

// Scratch tables kept from paste to paste, so that only a paste wider than any before
// allocates.
std::vector<int> columnOffsets;
std::vector<int> columnRepeats;
std::vector<uint32_t> rowScratch;

template <typename T>
T* atLeast(std::vector<T>& v, int count) {
    if (v.size() < static_cast<size_t>(count)) v.resize(static_cast<size_t>(count));
    return v.data();
}

void planRepeats(ColumnPlan& plan) {
    int* repeats = atLeast(columnRepeats, plan.sourceSpan);
    std::fill_n(repeats, plan.sourceSpan, 0);
    for (int i = 0; i < plan.count(); ++i) ++repeats[plan.offsets[i]];
    plan.repeats = repeats;
    plan.widest = *std::max_element(repeats, repeats + plan.sourceSpan);
}

ColumnPlan planColumns(const DestRect& d, const SourceImage& source, int firstCol, int endCol) {
    ColumnPlan plan;
    int* offsets = atLeast(columnOffsets, endCol - firstCol);
    Stepper sx(d.srcX, d.srcWidth, d.width);
    for (int dx = 0; dx < endCol; sx.advance(), ++dx) {
        if (dx < firstCol) continue;
        const int s = sx.position();
        if (s < 0 || s >= source.width) continue;
        // Source columns only grow along the row, so the visible ones form one run.
        if (plan.from < 0) {
            plan.from = dx;
            plan.firstSource = s;
        }
        plan.to = dx;
        offsets[dx - firstCol] = s;
    }
    if (plan.from < 0) return plan;
    offsets += plan.from - firstCol;
    plan.offsets = offsets;
    plan.sourceSpan = offsets[plan.count() - 1] - plan.firstSource + 1;
    for (int i = 0; i < plan.count(); ++i) offsets[i] -= plan.firstSource;
    plan.straight = d.srcWidth == d.width;
    plan.widening = !plan.straight && plan.count() > plan.sourceSpan;
    if (plan.widening) planRepeats(plan);
    return plan;
}

// Eight pixels are read as one word, which saves a load per pixel.
void translateRun(const uint8_t* in, int count, const uint32_t* translate, uint32_t* out) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t w;
        std::memcpy(&w, in + i, 8);
        out[i] = translate[w & 0xFF];
        out[i + 1] = translate[(w >> 8) & 0xFF];
        out[i + 2] = translate[(w >> 16) & 0xFF];
        out[i + 3] = translate[(w >> 24) & 0xFF];
        out[i + 4] = translate[(w >> 32) & 0xFF];
        out[i + 5] = translate[(w >> 40) & 0xFF];
        out[i + 6] = translate[(w >> 48) & 0xFF];
        out[i + 7] = translate[w >> 56];
    }
    for (; i < count; ++i) out[i] = translate[in[i]];
}

// Every source pixel stored n times, a fixed number of stores; where it repeats fewer
// times the next pixel overwrites the rest, so the row needs n - 1 spare places.
template <int n>
void repeatEach(const uint8_t* in, const ColumnPlan& plan, const uint32_t* translate, uint32_t* out) {
    for (int k = 0; k < plan.sourceSpan; ++k) {
        const uint32_t v = translate[in[k]];
        for (int r = 0; r < n; ++r) out[r] = v;
        out += plan.repeats[k];
    }
}

void repeatLong(const uint8_t* in, const ColumnPlan& plan, const uint32_t* translate, uint32_t* out) {
    for (int k = 0; k < plan.sourceSpan; ++k) out = std::fill_n(out, plan.repeats[k], translate[in[k]]);
}

void widenRow(const uint8_t* in, const ColumnPlan& plan, const uint32_t* translate, uint32_t* out) {
    switch (plan.widest) {
        case 2: repeatEach<2>(in, plan, translate, out); break;
        case 3: repeatEach<3>(in, plan, translate, out); break;
        case 4: repeatEach<4>(in, plan, translate, out); break;
        case 5: repeatEach<5>(in, plan, translate, out); break;
        case 6: repeatEach<6>(in, plan, translate, out); break;
        case 7: repeatEach<7>(in, plan, translate, out); break;
        case 8: repeatEach<8>(in, plan, translate, out); break;
        default: repeatLong(in, plan, translate, out); break;
    }
}

// Spare places the row writers need behind a row.
constexpr int kRowSpare = 8;

void writeRow(uint32_t* out, const uint8_t* row, const ColumnPlan& plan, const uint32_t* translate) {
    const uint8_t* in = row + plan.firstSource;
    const int count = plan.count();
    if (plan.straight)
        translateRun(in, count, translate, out);
    else if (plan.widening)
        widenRow(in, plan, translate, out);
    else
        for (int i = 0; i < count; ++i) out[i] = translate[in[plan.offsets[i]]];
}

}  // namespace

int stretchRows(Surface& surface, const DestRect& d, const SourceImage& source,
                const uint32_t* translate, RECT& changed) {
    if (d.width <= 0 || d.height <= 0 || d.srcWidth <= 0 || d.srcHeight <= 0 || !source.bits)
        return 0;
    // Visible destination columns and the source column of each.
    const int firstCol = std::max(0, -d.x);
    const int endCol = std::min(d.width, surface.width - d.x);
    if (firstCol >= endCol) return 0;
    const ColumnPlan plan = planColumns(d, source, firstCol, endCol);
    if (plan.from < 0) return 0;
    const size_t rowBytes = sizeof(uint32_t) * static_cast<size_t>(plan.count());

    int written = 0;
    int previousSource = -1;
    uint32_t* scratch = plan.widening ? atLeast(rowScratch, plan.count() + kRowSpare) : nullptr;
    const uint32_t* shownRow = nullptr;  // the last row written from its source row
    Stepper sy(d.srcTop, d.srcHeight, d.height);
    for (int dy = 0; dy < d.height; sy.advance(), ++dy) {
        const int y = d.y + dy;
        if (y >= surface.height) break;
        const int s = sy.position();
        if (y < 0 || s < 0 || s >= source.height) continue;
        uint32_t* out = surface.pixels.data() + static_cast<size_t>(y) * surface.width + d.x + plan.from;
        // A source row shown on several destination rows is translated once; the
        // rows after it are block copies of the first.
        if (s != previousSource) {
            const uint8_t* row = source.bits + static_cast<size_t>(source.height - 1 - s) * source.stride;
            if (plan.widening) {
                // The repeating writer runs past the row's end: it writes a scratch row.
                writeRow(scratch, row, plan, translate);
                std::memcpy(out, scratch, rowBytes);
            } else {
                writeRow(out, row, plan, translate);
            }
            shownRow = out;
        } else {
            std::memcpy(out, shownRow, rowBytes);
        }
        previousSource = s;
        if (written == 0) changed.top = static_cast<int16_t>(y);
        changed.bottom = static_cast<int16_t>(y + 1);
        ++written;
    }
    changed.left = static_cast<int16_t>(d.x + plan.from);
    changed.right = static_cast<int16_t>(d.x + plan.to + 1);
    return written;
}

}  // namespace platform
