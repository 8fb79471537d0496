// SPDX-License-Identifier: MIT
// The bands of rows of row_bands.h and the threads that run them.
#include "quantize/row_bands.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace pwcore {

namespace {

// Below this many pixels a band's work is shorter than starting a thread for it (measured
// with the remap of the quantizer's benchmark pictures).
constexpr uint64_t kPixelsPerBand = 16384;
constexpr uint32_t kMostBands = 64;

}  // namespace

unsigned bandCount(unsigned requested, uint32_t width, uint32_t rows) {
    unsigned threads = requested ? requested : std::max(1u, std::thread::hardware_concurrency());
    const uint64_t pixels = uint64_t{width} * rows;
    const uint64_t byPixels = std::max<uint64_t>(1, pixels / kPixelsPerBand);
    threads = unsigned(std::min<uint64_t>({threads, byPixels, rows, kMostBands}));
    return std::max(1u, threads);
}

void forEachBand(uint32_t rows, unsigned bands, const std::function<void(uint32_t, uint32_t, unsigned)>& work) {
    if (bands <= 1) {
        work(0, rows, 0);
        return;
    }
    std::vector<std::jthread> others;
    others.reserve(bands - 1);
    unsigned started = 1;
    try {
        for (; started < bands; ++started)
            others.emplace_back(work, bandStart(rows, bands, started), bandStart(rows, bands, started + 1), started);
    } catch (const std::system_error&) {
        // No more threads to be had: the bands not started run here, the result the same.
    }
    for (unsigned band = started; band < bands; ++band)
        work(bandStart(rows, bands, band), bandStart(rows, bands, band + 1), band);
    work(0, bandStart(rows, bands, 1), 0);
}

}  // namespace pwcore
