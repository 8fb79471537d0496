// SPDX-License-Identifier: MIT
#include "flic/flic_canvas.h"

#include <new>

namespace pwcore::flic {

bool Canvas::allocate(uint32_t width, uint32_t height) {
    pixels_.reset(new (std::nothrow) uint8_t[size_t{width} * height]());
    width_ = pixels_ ? width : 0;
    height_ = pixels_ ? height : 0;
    return pixels_ != nullptr;
}

}  // namespace pwcore::flic
