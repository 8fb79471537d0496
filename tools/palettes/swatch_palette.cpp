// SPDX-License-Identifier: MIT
// The swatch picture of a palette: 16 x 16 squares, one an entry, for the eye (and any
// picture viewer) to check a palette by.
#include "palette.h"

namespace palettes {

pw_image* swatchImage(const Palette& palette) {
    constexpr uint32_t kSide = 16 * kSwatchSquare;
    pw_image* image = nullptr;
    if (pw_image_create(&image, PW_PIXELS_INDEXED, kSide, kSide) != PW_OK) return nullptr;
    const size_t count = palette.colors.size();
    for (uint32_t y = 0; y < kSide; ++y) {
        uint8_t* row = pw_image_pixels(image) + size_t{y} * pw_image_stride(image);
        for (uint32_t x = 0; x < kSide; ++x) {
            const size_t entry = size_t{y / kSwatchSquare} * 16 + x / kSwatchSquare;
            row[x] = entry < count ? static_cast<uint8_t>(entry) : 0;
        }
    }
    if (pw_image_set_palette(image, palette.colors.data(), static_cast<uint32_t>(count)) != PW_OK) {
        pw_image_free(image);
        return nullptr;
    }
    return image;
}

}  // namespace palettes
