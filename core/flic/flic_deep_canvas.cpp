// SPDX-License-Identifier: MIT
#include "flic/flic_deep_canvas.h"

#include <new>

namespace pwcore::flic {

namespace {

// 5 and 6 bits widened to 8 by repeating their top bits, so that the brightest level
// is 255.
constexpr uint8_t widenFive(unsigned v) { return static_cast<uint8_t>(v << 3 | v >> 2); }
constexpr uint8_t widenSix(unsigned v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

}  // namespace

bool DeepCanvas::allocate(uint32_t width, uint32_t height, uint32_t depth) {
    depth_ = depth;
    // A 15-bit pixel fills a two-byte word just as a 16-bit one does; its top bit carries no
    // colour.
    bytesPerPixel_ = depth == 24 ? 3 : 2;
    // Widening width first makes the whole product size_t, and the trailing () zeroes the bytes,
    // which is black at every depth.
    pixels_.reset(new (std::nothrow) uint8_t[size_t{width} * height * bytesPerPixel_]());
    // A failed allocation leaves a picture of no rows; both sizes must be set before changedAll,
    // which takes its range from height_.
    width_ = pixels_ ? width : 0;
    height_ = pixels_ ? height : 0;
    changedAll();
    return pixels_ != nullptr;
}

void DeepCanvas::rgbLine(uint32_t y, uint8_t* out) const {
    const uint8_t* in = pixels_.get() + static_cast<size_t>(y * rowBytes());
    const auto width = static_cast<size_t>(width_);
    if (depth_ == 24) {
        for (size_t x = 0; x < width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        return;
    }
    const bool sixGreen = depth_ == 16;
    for (size_t x = 0; x < width; ++x, in += 2, out += 3) {
        const unsigned v = in[0] | in[1] << 8;
        // At 16 bits the shift alone leaves five bits. The word 0x7C00 is full red, 255, at 15
        // bits, but red 123 and green 130 at 16.
        out[0] = widenFive(sixGreen ? v >> 11 : (v >> 10) & 0x1F);
        out[1] = sixGreen ? widenSix((v >> 5) & 0x3F) : widenFive((v >> 5) & 0x1F);
        out[2] = widenFive(v & 0x1F);
    }
}

}  // namespace pwcore::flic
