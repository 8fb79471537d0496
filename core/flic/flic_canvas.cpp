// SPDX-License-Identifier: MIT
#include "flic/flic_canvas.h"

#include <new>

namespace pwcore::flic {

bool Canvas::allocate(uint32_t width, uint32_t height) {
    pixels_.reset(new (std::nothrow) uint8_t[size_t{width} * height]());
    runRow_.reset(pixels_ ? new (std::nothrow) uint8_t[size_t{width} + kRunRowSlack] : nullptr);
    // Without the scratch row the picture is dropped too; the size then becomes 0 x 0, so clip()
    // rejects every run.
    if (!runRow_) pixels_.reset();
    width_ = pixels_ ? width : 0;
    height_ = pixels_ ? height : 0;
    // Reads height_, so it follows the new size.
    changedAll();
    return pixels_ != nullptr;
}

}  // namespace pwcore::flic
