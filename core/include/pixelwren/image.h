// SPDX-License-Identifier: MIT
/* Pixelwren core: images. An image is width x height pixels, rows top first, each row
 * stride bytes apart: indices of one byte each into a palette of up to 256 colours, or
 * three bytes of red, green and blue. The caller owns every image it creates and frees it
 * with pw_image_free; an image that wraps the caller's own pixel memory never frees it. */
#ifndef PIXELWREN_IMAGE_H
#define PIXELWREN_IMAGE_H

#include "common.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum pw_pixels {
    PW_PIXELS_INDEXED = 1, /* one byte a pixel, an index into the palette */
    PW_PIXELS_RGB = 2      /* three bytes a pixel: red, green, blue */
} pw_pixels;

typedef struct pw_image pw_image;

/* A new image with pixel memory of its own, every pixel 0; an indexed one starts with a
 * palette of no colours. *image is set on PW_OK only. */
PW_API pw_result pw_image_create(pw_image** image, pw_pixels kind, uint32_t width, uint32_t height);
/* A new image over pixel memory that the caller lends and keeps: it must hold height
 * rows of stride bytes (stride at least width, or 3 x width for RGB) and outlive the image. */
PW_API pw_result pw_image_wrap(pw_image** image, pw_pixels kind, uint32_t width, uint32_t height,
                               void* pixels, size_t stride);
/* Frees the image and the pixel memory it allocated; null is allowed. */
PW_API void pw_image_free(pw_image* image);

PW_API pw_pixels pw_image_kind(const pw_image* image);
PW_API uint32_t pw_image_width(const pw_image* image);
PW_API uint32_t pw_image_height(const pw_image* image);
PW_API size_t pw_image_stride(const pw_image* image);
/* The first pixel of the top row; the image owns or borrows it, never the caller. */
PW_API uint8_t* pw_image_pixels(pw_image* image);
PW_API const uint8_t* pw_image_const_pixels(const pw_image* image);
/* The palette (indexed images): count colours, valid until the image changes or is freed. */
PW_API const pw_color* pw_image_palette(const pw_image* image, uint32_t* count);
/* Copies count (at most 256) colours in as the palette. */
PW_API pw_result pw_image_set_palette(pw_image* image, const pw_color* colors, uint32_t count);

#ifdef __cplusplus
}
#endif

#endif
