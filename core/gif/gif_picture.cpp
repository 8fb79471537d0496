// SPDX-License-Identifier: MIT
#include "gif/gif_picture.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "gif/gif_compare.h"

namespace pwcore {
namespace {

// A row of the picture before and the same row of the frame after, with their colours.
struct RowPair {
    const uint8_t *before, *after;
    const uint32_t *beforeKeys, *afterKeys;
    bool sameColors;  // equal values show equal colours
    bool differs(uint32_t x) const { return beforeKeys[before[x]] != afterKeys[after[x]]; }
};

// The first x in [from, to) that shows another colour, or to. Under the same colours only
// pixels whose values differ can, and values are compared many at a time.
uint32_t firstChange(const RowPair& p, uint32_t from, uint32_t to) {
    if (!p.sameColors) {
        for (uint32_t x = from; x < to; ++x)
            if (p.differs(x)) return x;
        return to;
    }
    for (uint32_t x = firstDifference(p.before, p.after, from, to); x < to;
         x = firstDifference(p.before, p.after, x + 1, to))
        if (p.differs(x)) return x;
    return to;
}

// The last x in [from, to) that shows another colour, or from - 1.
int64_t lastChange(const RowPair& p, uint32_t from, uint32_t to) {
    if (!p.sameColors) {
        for (int64_t x = int64_t{to} - 1; x >= from; --x)
            if (p.differs(static_cast<uint32_t>(x))) return x;
        return int64_t{from} - 1;
    }
    for (int64_t x = lastDifference(p.before, p.after, from, to); x >= from;
         x = lastDifference(p.before, p.after, from, static_cast<uint32_t>(x)))
        if (p.differs(static_cast<uint32_t>(x))) return x;
    return int64_t{from} - 1;
}

}  // namespace

bool GifPicture::sameColors(const GifPicture& other) const { return std::memcmp(keys, other.keys, sizeof keys) == 0; }

bool makeGifPicture(GifPicture& picture, uint32_t pixels) {
    picture.pixels.reset(new (std::nothrow) uint8_t[pixels == 0 ? 1 : pixels]);
    std::memset(picture.keys, 0, sizeof picture.keys);
    return picture.pixels != nullptr;
}

void takeFrame(GifPicture& picture, const GifFrameRows& frame) {
    std::memcpy(picture.keys, frame.keys, sizeof picture.keys);
    takeRect(picture, frame, {0, 0, frame.width, frame.height});
}

void takeRect(GifPicture& picture, const GifFrameRows& frame, GifRect r) {
    for (uint32_t y = r.y; y < uint32_t{r.y} + r.height; ++y)
        std::memcpy(picture.pixels.get() + y * frame.width + r.x, frame.row(y) + r.x, r.width);
}

void copyRect(GifPicture& picture, const GifPicture& from, GifRect r, uint16_t width) {
    for (uint32_t y = r.y; y < uint32_t{r.y} + r.height; ++y) {
        const uint32_t start = y * width + r.x;
        std::memcpy(picture.pixels.get() + start, from.pixels.get() + start, r.width);
    }
}

GifRect changedRect(const GifPicture& before, const GifFrameRows& frame, GifRows mayDiffer) {
    const bool sameColors = std::memcmp(before.keys, frame.keys, sizeof frame.keys) == 0;
    int64_t top = -1, bottom = -1, left = frame.width, right = -1;
    const uint32_t from = sameColors ? mayDiffer.first : 0;
    const uint32_t to = sameColors ? std::min<uint32_t>(mayDiffer.end, frame.height) : frame.height;
    for (uint32_t y = from; y < to; ++y) {
        const RowPair p{before.pixels.get() + y * frame.width, frame.row(y), before.keys, frame.keys, sameColors};
        // Most rows are alike; the C library's compare is the fastest way to see it.
        if (sameColors && std::memcmp(p.before, p.after, frame.width) == 0) continue;
        const uint32_t first = firstChange(p, 0, frame.width);
        if (first == frame.width) continue;
        if (top < 0) top = y;
        bottom = y;
        left = std::min<int64_t>(left, first);
        right = std::max(right, lastChange(p, static_cast<uint32_t>(std::max<int64_t>(first, right + 1)), frame.width));
    }
    if (top < 0) return {};
    return {static_cast<uint16_t>(left), static_cast<uint16_t>(top), static_cast<uint16_t>(right - left + 1),
            static_cast<uint16_t>(bottom - top + 1)};
}

}  // namespace pwcore
