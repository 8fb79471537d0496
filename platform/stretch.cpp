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

}  // namespace

int stretchRows(Surface& surface, const DestRect& d, const SourceImage& source,
                const uint32_t* translate, RECT& changed) {
    if (d.width <= 0 || d.height <= 0 || d.srcWidth <= 0 || d.srcHeight <= 0 || !source.bits)
        return 0;
    // Visible destination columns and the source column of each.
    const int firstCol = std::max(0, -d.x);
    const int endCol = std::min(d.width, surface.width - d.x);
    if (firstCol >= endCol) return 0;
    std::vector<int> columns(static_cast<size_t>(endCol - firstCol));
    bool contiguous = d.srcWidth == d.width;
    int visibleFrom = -1, visibleTo = -1;  // the run of columns with a source pixel
    Stepper sx(d.srcX, d.srcWidth, d.width);
    for (int dx = 0; dx < endCol; sx.advance(), ++dx) {
        if (dx < firstCol) continue;
        int s = sx.position();
        bool inside = s >= 0 && s < source.width;
        columns[static_cast<size_t>(dx - firstCol)] = inside ? s : -1;
        if (inside) {
            if (visibleFrom < 0) visibleFrom = dx;
            visibleTo = dx;
        }
    }
    if (visibleFrom < 0) return 0;
    const int count = visibleTo - visibleFrom + 1;
    const int* map = columns.data() + (visibleFrom - firstCol);
    const int firstSource = map[0];

    int written = 0;
    int previousSource = -1;
    const uint32_t* previousRow = nullptr;
    Stepper sy(d.srcTop, d.srcHeight, d.height);
    for (int dy = 0; dy < d.height; sy.advance(), ++dy) {
        const int y = d.y + dy;
        if (y >= surface.height) break;
        const int s = sy.position();
        if (y < 0 || s < 0 || s >= source.height) continue;
        uint32_t* out = surface.pixels.data() + static_cast<size_t>(y) * surface.width + d.x +
                        visibleFrom;
        if (s == previousSource && previousRow) {
            std::memcpy(out, previousRow, sizeof(uint32_t) * static_cast<size_t>(count));
        } else {
            const uint8_t* row =
                source.bits + static_cast<size_t>(source.height - 1 - s) * source.stride;
            if (contiguous) {
                const uint8_t* in = row + firstSource;
                for (int i = 0; i < count; ++i) out[i] = translate[in[i]];
            } else {
                for (int i = 0; i < count; ++i) out[i] = translate[row[map[i]]];
            }
        }
        previousSource = s;
        previousRow = out;
        if (written == 0) changed.top = static_cast<int16_t>(y);
        changed.bottom = static_cast<int16_t>(y + 1);
        ++written;
    }
    changed.left = static_cast<int16_t>(d.x + visibleFrom);
    changed.right = static_cast<int16_t>(d.x + visibleTo + 1);
    return written;
}

}  // namespace platform
