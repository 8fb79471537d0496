// SPDX-License-Identifier: MIT
#include "gif/gif_scan.h"

#include <cstring>

#include "gif/gif_compare.h"

namespace pwcore {

namespace {

// The runs of the row's values, and the values that show. The tables are touched only
// where a run begins.
void scanValues(const uint8_t* row, uint16_t n, RectUse& use) {
    use.shown[row[0]] = true;
    ++use.opaqueRuns;
    forEachRunStart(row, n, [&](uint32_t i) {
        use.shown[row[i]] = true;
        ++use.opaqueRuns;
    });
}

// The changed pixels of the row and the runs with the unchanged ones one value: stretches
// of equal values are passed over many at a time, stretches of differing ones one by one,
// each pixel looked at by its colours.
void scanChanges(const GifPicture& frame, const GifPicture& before, bool sameColors, uint32_t start, uint16_t n,
                 RectUse& use) {
    constexpr int kKept = 256;  // the value of an unchanged pixel in those runs
    const uint8_t *now = frame.pixels.get(), *then = before.pixels.get();
    int last = -1;
    const auto keep = [&](uint32_t count) {
        use.unchanged += count;
        use.transparentRuns += last != kKept;
        last = kKept;
    };
    for (uint32_t i = start, end = start + n; i < end;) {
        // Under other colours an equal value tells nothing: every pixel is looked at.
        const uint32_t differs = sameColors ? firstDifference(then, now, i, end) : i;
        if (differs > i) keep(differs - i);
        for (i = differs; i < end && (!sameColors || then[i] != now[i]); ++i) {
            const uint8_t v = now[i];
            if (before.keys[then[i]] == frame.keys[v]) {
                keep(1);
            } else if (v != last) {
                ++use.transparentRuns;
                use.changed[v] = true;
                last = v;
            }
        }
    }
}

}  // namespace

void scanRect(const GifPicture& frame, const GifPicture* before, GifRect r, uint16_t width, RectUse& use) {
    std::memset(&use, 0, sizeof use);
    const bool sameColors = before && before->sameColors(frame);
    for (uint32_t y = r.y; y < uint32_t{r.y} + r.height; ++y) {
        const uint32_t start = y * width + r.x;
        scanValues(frame.pixels.get() + start, r.width, use);
        if (before) scanChanges(frame, *before, sameColors, start, r.width, use);
    }
    if (before) return;
    std::memcpy(use.changed, use.shown, sizeof use.changed);
    use.transparentRuns = use.opaqueRuns;
}

}  // namespace pwcore
