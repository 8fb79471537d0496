// SPDX-License-Identifier: MIT
// The image half of the C interface.
#include <cstdlib>
#include <cstring>
#include <new>

#include "image/image.h"

using namespace pwcore;

namespace {
// A C caller can pass any integer as the kind, so it is checked before anything is sized by it.
bool validKind(pw_pixels kind) { return kind == PW_PIXELS_INDEXED || kind == PW_PIXELS_RGB; }
}  // namespace

extern "C" {

PW_API pw_result pw_image_create(pw_image** image, pw_pixels kind, uint32_t width, uint32_t height) {
    if (!image || !validKind(kind) || width == 0 || height == 0) return PW_ERROR_ARGUMENT;
    // The caller's pointer is written only on success; a failed call leaves it as it was.
    pw_image* made = newImage(kind, width, height);
    if (!made) return PW_ERROR_MEMORY;
    *image = made;
    return PW_OK;
}

PW_API pw_result pw_image_wrap(pw_image** image, pw_pixels kind, uint32_t width, uint32_t height, void* pixels,
                               size_t stride) {
    if (!image || !validKind(kind) || width == 0 || height == 0 || !pixels) return PW_ERROR_ARGUMENT;
    // The product is taken in 64 bits, so a large width cannot wrap round and pass the test where
    // size_t has 32.
    if (stride < uint64_t{width} * bytesPerPixel(kind)) return PW_ERROR_ARGUMENT;
    auto* made = new (std::nothrow) pw_image{};
    if (!made) return PW_ERROR_MEMORY;
    made->kind = kind;
    made->width = width;
    made->height = height;
    made->stride = stride;
    made->pixels = static_cast<uint8_t*>(pixels);
    // The pixels stay the caller's: pw_image_free leaves them alone, and they must outlive the
    // image's use.
    made->owned = false;
    *image = made;
    return PW_OK;
}

PW_API void pw_image_free(pw_image* image) {
    if (!image) return;
    // Owned pixels are released with free, so whatever allocates them must use malloc or its kin,
    // not new.
    if (image->owned) std::free(image->pixels);
    delete image;
}

PW_API pw_pixels pw_image_kind(const pw_image* image) { return image ? image->kind : PW_PIXELS_INDEXED; }
PW_API uint32_t pw_image_width(const pw_image* image) { return image ? image->width : 0; }
PW_API uint32_t pw_image_height(const pw_image* image) { return image ? image->height : 0; }
PW_API size_t pw_image_stride(const pw_image* image) { return image ? image->stride : 0; }
PW_API uint8_t* pw_image_pixels(pw_image* image) {
    if (!image) return nullptr;
    // The caller may write them now: no reader can count on what it left there.
    image->filledBy = nullptr;
    return image->pixels;
}
// Leaves the filledBy mark in place, so it suits callers that only read.
PW_API const uint8_t* pw_image_const_pixels(const pw_image* image) { return image ? image->pixels : nullptr; }

// Returns a pointer to the image's own palette, not a copy, so it must not be used after the image
// is freed.
PW_API const pw_color* pw_image_palette(const pw_image* image, uint32_t* count) {
    if (count) *count = image ? image->paletteCount : 0;
    return image ? image->palette : nullptr;
}

// A count of zero, with or without colours, empties the palette. Otherwise the first count entries
// are replaced and the rest keep their old values, outside the count.
PW_API pw_result pw_image_set_palette(pw_image* image, const pw_color* colors, uint32_t count) {
    if (!image || count > 256 || (count && !colors)) return PW_ERROR_ARGUMENT;
    if (count) std::memcpy(image->palette, colors, count * sizeof *colors);
    image->paletteCount = count;
    return PW_OK;
}

}  // extern "C"
