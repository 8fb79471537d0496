// SPDX-License-Identifier: MIT
// Running one job over a picture's rows in bands, one band a thread. Each band's work
// writes only its own rows and its own partial results, which the caller combines in
// band order, so that the outcome is the same whatever the number of threads. Internal to
// the core (the quantizer).
#pragma once

#include <cstdint>
#include <functional>

namespace pwcore {

// Bands for `requested` threads (0: one per online core), never more than the
// rows, and fewer for small pictures, whose bands would not pay for their threads.
unsigned bandCount(unsigned requested, uint32_t width, uint32_t rows);

// Runs work(first, end, band) for `bands` consecutive bands of rows [0, rows); band 0
// runs on the calling thread, and with one band nothing else starts.
void forEachBand(uint32_t rows, unsigned bands, const std::function<void(uint32_t, uint32_t, unsigned)>& work);

// The rows [first, end) of band `band` out of `bands`.
inline uint32_t bandStart(uint32_t rows, unsigned bands, unsigned band) {
    return uint32_t(uint64_t{rows} * band / bands);
}

}  // namespace pwcore
