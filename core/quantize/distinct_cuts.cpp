// SPDX-License-Identifier: MIT
// Cutting groups of distinct colours where the cut removes the most squared error.
#include "quantize/distinct_cuts.h"

#include <algorithm>

namespace pwcore {

namespace {

struct Moments {
    double weight = 0, red = 0, green = 0, blue = 0, square = 0;

    void add(const ColorPoint& p) {
        const double w = double(p.weight);
        weight += w, red += w * p.red, green += w * p.green, blue += w * p.blue;
        square += w * (p.red * p.red + p.green * p.green + p.blue * p.blue);
    }
    Moments minus(const Moments& o) const {
        return {weight - o.weight, red - o.red, green - o.green, blue - o.blue, square - o.square};
    }
    // |sum|^2 / weight: the part of the squared error that a cut can take away.
    double spread() const { return (red * red + green * green + blue * blue) / weight; }
    double error() const { return square - spread(); }
};

Moments momentsOf(const ColorPoint* p, size_t n) {
    Moments m;
    for (size_t i = 0; i < n; ++i) m.add(p[i]);
    return m;
}

uint8_t channel(const ColorPoint& p, int axis) { return axis == 0 ? p.red : axis == 1 ? p.green : p.blue; }

// A counting sort, stable, through `spare` (room for n points): the groups of thousands of
// colours are sorted three ways at every cut.
void sortAlong(ColorPoint* p, size_t n, int axis, ColorPoint* spare) {
    size_t start[257] = {};
    for (size_t i = 0; i < n; ++i) ++start[channel(p[i], axis) + 1];
    for (int v = 0; v < 256; ++v) start[v + 1] += start[v];
    for (size_t i = 0; i < n; ++i) spare[start[channel(p[i], axis)]++] = p[i];
    std::copy(spare, spare + n, p);
}

// A group: points [begin, end), and its squared error.
struct Group {
    size_t begin = 0, end = 0;
    double error = 0;
};

// Cuts the group's points, sorted along the best channel, where that removes the most error;
// returns the place of the cut (0 when all the points are one colour).
size_t cutGroup(ColorPoint* p, size_t n, ColorPoint* spare) {
    const Moments whole = momentsOf(p, n);
    double bestGain = -1;
    int bestAxis = 0;
    size_t bestAt = 0;
    for (int axis = 0; axis < 3; ++axis) {
        sortAlong(p, n, axis, spare);
        Moments lower;
        for (size_t at = 1; at < n; ++at) {
            lower.add(p[at - 1]);
            if (channel(p[at], axis) == channel(p[at - 1], axis)) continue;  // cut between values only
            const double gain = lower.spread() + whole.minus(lower).spread();
            if (gain > bestGain) bestGain = gain, bestAxis = axis, bestAt = at;
        }
    }
    if (bestAxis != 2) sortAlong(p, n, bestAxis, spare);
    return bestAt;
}

Color meanOf(const ColorPoint* p, size_t n) {
    const Moments m = momentsOf(p, n);
    auto round = [&m](double sum) { return uint8_t(std::clamp(sum / m.weight + 0.5, 0.0, 255.0)); };
    return {round(m.red), round(m.green), round(m.blue)};
}

}  // namespace

uint16_t cutDistinctColors(std::vector<ColorPoint>& points, uint16_t colors, Color* palette) {
    ColorPoint* p = points.data();
    std::vector<ColorPoint> spare(points.size());
    std::vector<Group> groups;
    groups.reserve(colors);
    groups.push_back({0, points.size(), momentsOf(p, points.size()).error()});
    while (groups.size() < colors) {
        const auto worst = std::max_element(groups.begin(), groups.end(),
                                            [](const Group& a, const Group& b) { return a.error < b.error; });
        if (worst->error <= 0) break;
        const size_t at = cutGroup(p + worst->begin, worst->end - worst->begin, spare.data());
        if (at == 0) {
            worst->error = 0;
            continue;
        }
        const size_t begin = worst->begin, end = worst->end;
        const Group upper{begin + at, end, momentsOf(p + begin + at, end - begin - at).error()};
        worst->end = begin + at;
        worst->error = momentsOf(p + worst->begin, at).error();
        groups.push_back(upper);
    }
    for (size_t i = 0; i < groups.size(); ++i)
        palette[i] = meanOf(p + groups[i].begin, groups[i].end - groups[i].begin);
    return uint16_t(groups.size());
}

}  // namespace pwcore
