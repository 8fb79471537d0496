// SPDX-License-Identifier: MIT
// Translated, clipped writes of runs into the active buffer, and the flic's own pixel
// values kept beside it.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "flic_chunks.h"
#include "flic_work.h"
#include "kit/core/buffer_release.h"
#include "kit/core/map_bytes.h"
#include "kit/core/start_state.h"

namespace {

// The own values of the one placement that the player draws into. Like flicRemap they are
// the player's, not a context's: they mirror what the buffer shows, and every context
// that decodes into that buffer draws over the same pixels. A new placement (another
// buffer, size or place) starts from all 0, the picture a flic's first frame is drawn
// over, as the reference decoders start it.
struct OwnValues {
    std::unique_ptr<uint8_t[]> pixels;
    size_t capacity = 0;
    const uint8_t* bits = nullptr;
    Placement area{};
    FlicDrawn drawn;
};
OwnValues ownValues;
FlicRowsDrawn rowsDrawn;

bool samePlacement(const Placement& a) {
    const OwnValues& o = ownValues;
    const Placement& b = o.area;
    return o.pixels && o.bits == pwState.bits && a.x == b.x && a.y == b.y && a.width == b.width &&
           a.height == b.height && a.bufferWidth == b.bufferWidth && a.bufferHeight == b.bufferHeight;
}

// Values of this size, all 0; false when they cannot be had. Exactly the size: a block
// left from a larger picture is not kept.
bool clearedValues(size_t size) {
    OwnValues& o = ownValues;
    if (size != o.capacity) {
        o.pixels.reset();
        o.capacity = 0;
        o.pixels.reset(new (std::nothrow) uint8_t[size]);
        if (!o.pixels) return false;
        o.capacity = size;
    }
    std::memset(o.pixels.get(), 0, size);
    return true;
}

// Own values and their drawn spans for a new placement; false when they cannot be had.
bool ownValuesFor(const Placement& area) {
    OwnValues& o = ownValues;
    const size_t size = area.empty() ? 0 : static_cast<size_t>(area.columns()) * static_cast<size_t>(area.rows());
    if (!clearedValues(std::max<size_t>(size, 1)) || !o.drawn.reserve(std::max(area.rows(), 1))) {
        o = OwnValues{};
        return false;
    }
    o.bits = pwState.bits;
    o.area = area;
    return true;
}

// Narrows a run at column x of n pixels to the columns [0, width); false when none is left.
bool clipRun(int32_t width, int32_t& x, int32_t& n, int32_t& skipped) {
    skipped = x < 0 ? std::min(-x, n) : 0;
    x += skipped;
    n -= skipped;
    if (x >= width) return false;
    n = std::min(n, width - x);
    return n > 0;
}

void translate(uint8_t* out, const uint8_t* src, int32_t n) { mapBytes(out, src, n, flicRemap); }

}  // namespace

void resetFlicCanvas() { ownValues = OwnValues{}; }

void releaseFlicCanvasOf(const uint8_t* bits) {
    if (ownValues.bits == bits) resetFlicCanvas();
}

FlicRowsDrawn flicRowsDrawn() { return rowsDrawn; }
void forgetFlicRowsDrawn() { rowsDrawn = FlicRowsDrawn{}; }

FlicCanvas FlicCanvas::bind(const Placement& area, uint16_t flags) {
    FlicCanvas canvas{area, flags, nullptr, nullptr, &rowsDrawn};
    // No larger than the buffer, which is within the limit of a buffer.
    if (!samePlacement(area) && !ownValuesFor(area)) return canvas;
    canvas.own = ownValues.pixels.get();
    canvas.drawn = &ownValues.drawn;
    // Another drawer may have drawn into the buffer since the last call.
    canvas.drawn->forget();
    return canvas;
}

// Narrows a run at buffer column x of n pixels to the own values' columns; false when
// none is left. c: the own column of the first pixel kept; skipped: pixels dropped before it.
bool FlicCanvas::clipOwn(const FlicRow& row, int32_t x, int32_t& n, int32_t& c, int32_t& skipped) const {
    c = x - area.left();
    return row.own && clipRun(area.columns(), c, n, skipped);
}

void FlicCanvas::putClipped(const FlicRow& row, int32_t x, const uint8_t* src, int32_t n) const {
    int32_t c, m = n, skipped;
    if (clipOwn(row, x, m, c, skipped)) {
        drawn->note(row.r, c, m);
        std::memcpy(row.own + c, src + skipped, static_cast<size_t>(m));
    }
    if (!row.shown || !clipRun(area.bufferWidth, x, n, skipped)) return;
    translate(row.shown + x, src + skipped, n);
}

void FlicCanvas::fillClipped(const FlicRow& row, int32_t x, uint8_t value, int32_t n) const {
    int32_t c, m = n, skipped;
    if (clipOwn(row, x, m, c, skipped)) {
        drawn->note(row.r, c, m);
        std::memset(row.own + c, value, static_cast<size_t>(m));
    }
    if (!row.shown || !clipRun(area.bufferWidth, x, n, skipped)) return;
    std::memset(row.shown + x, flicRemap[value], static_cast<size_t>(n));
}

void FlicCanvas::putLast(const FlicRow& row, uint8_t value) const {
    int32_t x = area.x + area.width - 1, c, n = 1, skipped;
    if (clipOwn(row, x, n, c, skipped)) {
        drawn->noteLast(row.r, c);
        row.own[c] = value;
    }
    n = 1;
    if (row.shown && clipRun(area.bufferWidth, x, n, skipped)) row.shown[x] = flicRemap[value];
}

void FlicCanvas::place(const FlicRow& row, int32_t x, const uint8_t* values, const uint8_t* shown, int32_t n) const {
    int32_t c, m = n, skipped;
    if (clipOwn(row, x, m, c, skipped)) {
        drawn->note(row.r, c, m);
        std::memcpy(row.own + c, values + skipped, static_cast<size_t>(m));
    }
    if (!row.shown || !clipRun(area.bufferWidth, x, n, skipped)) return;
    std::memcpy(row.shown + x, shown + skipped, static_cast<size_t>(n));
}

void FlicCanvas::showOwn(const FlicRow& row) const {
    if (row.own) translate(row.shown + area.left(), row.own, area.columns());
}

void FlicCanvas::showAll() const {
    for (int32_t y = area.top(); y < area.y + area.endRow; ++y) showOwn(row(y));
}

void FlicCanvas::clearToBlack() const {
    const uint8_t shownBlack = flicRemap[0];
    if (!drawn->known()) {
        // Only the rows inside the buffer can change; the others need no work.
        for (int32_t y = area.top(); y < area.y + area.endRow; ++y) fill(row(y), area.x, 0, area.width);
        drawn->clearedAll();
        countFlicWork(&FlicWork::clears);
        // A placement wholly outside the buffer has negative sides and clears nothing.
        if (!area.empty())
            countFlicWork(&FlicWork::blackPixels,
                          static_cast<uint64_t>(area.columns()) * static_cast<uint64_t>(area.rows()));
        return;
    }
    drawn->takeListed([&](int32_t r, FlicDrawn::Span s) {
        const FlicRow at = row(area.top() + r);
        if (s.first < s.end) {
            const auto n = static_cast<size_t>(s.end - s.first);
            std::memset(at.own + s.first, 0, n);
            std::memset(at.shown + area.left() + s.first, shownBlack, n);
            countFlicWork(&FlicWork::blackPixels, n);
        }
        if (s.last >= 0) {
            at.own[s.last] = 0;
            at.shown[area.left() + s.last] = shownBlack;
            countFlicWork(&FlicWork::blackPixels);
        }
    });
}
