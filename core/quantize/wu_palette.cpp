// SPDX-License-Identifier: MIT
// Wu's colour quantizer: the palette half. Every sum is exact (integers) but the squares,
// whose total can pass 2^53 only for pictures far beyond what anyone opens.
#include "quantize/wu_palette.h"

#include <array>
#include <vector>

namespace pwcore {

namespace {

constexpr int kSide = 33;  // 32 levels a channel, and a zero plane below them for the sums
constexpr size_t kCells = size_t{kSide} * kSide * kSide;

struct Sums {
    int64_t weight = 0, red = 0, green = 0, blue = 0;
    double square = 0;  // of red, green and blue together

    Sums& operator+=(const Sums& o) {
        weight += o.weight, red += o.red, green += o.green, blue += o.blue, square += o.square;
        return *this;
    }
    Sums& operator-=(const Sums& o) {
        weight -= o.weight, red -= o.red, green -= o.green, blue -= o.blue, square -= o.square;
        return *this;
    }
};

Sums operator-(Sums a, const Sums& b) { return a -= b; }

// A box of histogram cells: lo (exclusive) to hi (inclusive) along red, green, blue.
struct Box {
    std::array<int, 3> lo{}, hi{};
};

size_t cellAt(int r, int g, int b) { return (size_t(r) * kSide + size_t(g)) * kSide + size_t(b); }

void addColor(std::vector<Sums>& cells, int r, int g, int b, int64_t weight) {
    Sums& c = cells[cellAt((r >> 3) + 1, (g >> 3) + 1, (b >> 3) + 1)];
    c.weight += weight;
    c.red += r * weight, c.green += g * weight, c.blue += b * weight;
    c.square += double(r * r + g * g + b * b) * double(weight);
}

void countPixels(const RgbPicture& picture, std::vector<Sums>& cells) {
    for (uint32_t y = 0; y < picture.height; ++y) {
        const uint8_t* p = picture.pixels + y * picture.stride;
        for (uint32_t x = 0; x < picture.width; ++x, p += 3) addColor(cells, p[0], p[1], p[2], 1);
    }
}

// Turns the histogram into sums over the box from the origin to each cell, one axis at
// a time.
void accumulate(std::vector<Sums>& cells) {
    const size_t steps[3] = {size_t{kSide} * kSide, kSide, 1};
    for (size_t step : steps)
        for (size_t i = 0; i < kCells; ++i)
            if ((i / step) % kSide != 0) cells[i] += cells[i - step];
}

Sums sumOf(const Box& box, const std::vector<Sums>& m) {
    const auto& [r0, g0, b0] = box.lo;
    const auto& [r1, g1, b1] = box.hi;
    Sums s = m[cellAt(r1, g1, b1)];
    s -= m[cellAt(r1, g1, b0)];
    s -= m[cellAt(r1, g0, b1)];
    s += m[cellAt(r1, g0, b0)];
    s -= m[cellAt(r0, g1, b1)];
    s += m[cellAt(r0, g1, b0)];
    s += m[cellAt(r0, g0, b1)];
    s -= m[cellAt(r0, g0, b0)];
    return s;
}

// |mean|^2 * weight: the part of a box's squared error that a cut can take away.
double spread(const Sums& s) {
    const double r = double(s.red), g = double(s.green), b = double(s.blue);
    return (r * r + g * g + b * b) / double(s.weight);
}

double variance(const Box& box, const std::vector<Sums>& m) {
    const Sums s = sumOf(box, m);
    return s.weight > 0 ? s.square - spread(s) : 0;
}

struct Cut {
    double gain = -1;
    int axis = -1, at = -1;
};

// The best place to cut `box` along one axis: both halves non-empty, and the most error
// removed.
void bestCutAlong(const Box& box, int axis, const Sums& whole, const std::vector<Sums>& m, Cut& best) {
    Box half = box;
    for (int at = box.lo[axis] + 1; at < box.hi[axis]; ++at) {
        half.hi[axis] = at;
        const Sums lower = sumOf(half, m);
        if (lower.weight == 0) continue;
        const Sums upper = whole - lower;
        if (upper.weight == 0) break;
        const double gain = spread(lower) + spread(upper);
        if (gain > best.gain) best = {gain, axis, at};
    }
}

// Cuts `box` in two where that takes away the most error; false when it holds one cell.
bool split(Box& box, Box& other, const std::vector<Sums>& m) {
    const Sums whole = sumOf(box, m);
    Cut best;
    for (int axis = 0; axis < 3; ++axis) bestCutAlong(box, axis, whole, m, best);
    if (best.axis < 0) return false;
    other = box;
    box.hi[best.axis] = best.at;
    other.lo[best.axis] = best.at;
    return true;
}

bool holdsOneCell(const Box& box) {
    for (int axis = 0; axis < 3; ++axis)
        if (box.hi[axis] - box.lo[axis] > 1) return false;
    return true;
}

uint8_t meanOf(int64_t sum, int64_t weight) { return uint8_t((sum + weight / 2) / weight); }

// Cuts the whole histogram (already summed by accumulate) into at most `colors` boxes.
uint16_t cutIntoBoxes(const std::vector<Sums>& m, uint16_t colors, Color* palette) {
    std::vector<Box> boxes(colors);
    std::vector<double> error(colors);
    boxes[0].hi = {kSide - 1, kSide - 1, kSide - 1};
    error[0] = variance(boxes[0], m);
    uint16_t count = 1;
    // Each round cuts the box with the largest error; one that cannot be cut drops out.
    while (count < colors) {
        size_t worst = 0;
        for (size_t i = 1; i < count; ++i)
            if (error[i] > error[worst]) worst = i;
        if (error[worst] <= 0) break;
        if (!split(boxes[worst], boxes[count], m)) {
            error[worst] = 0;
            continue;
        }
        error[worst] = holdsOneCell(boxes[worst]) ? 0 : variance(boxes[worst], m);
        error[count] = holdsOneCell(boxes[count]) ? 0 : variance(boxes[count], m);
        ++count;
    }
    for (uint16_t i = 0; i < count; ++i) {
        const Sums s = sumOf(boxes[i], m);
        palette[i] = {meanOf(s.red, s.weight), meanOf(s.green, s.weight), meanOf(s.blue, s.weight)};
    }
    return count;
}

}  // namespace

uint16_t chooseWuPalette(const RgbPicture& picture, uint16_t colors, Color* palette) {
    std::vector<Sums> m(kCells);
    countPixels(picture, m);
    accumulate(m);
    return cutIntoBoxes(m, colors, palette);
}

uint16_t chooseWuPalette(const ColorPoint* points, size_t count, uint16_t colors, Color* palette) {
    std::vector<Sums> m(kCells);
    for (size_t i = 0; i < count; ++i) addColor(m, points[i].red, points[i].green, points[i].blue, points[i].weight);
    accumulate(m);
    return cutIntoBoxes(m, colors, palette);
}

}  // namespace pwcore
