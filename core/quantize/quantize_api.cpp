// SPDX-License-Identifier: MIT
// pw_quantize, the quantizer's half of the C interface: the checks of its arguments and
// the image it fills, around the quantizer the kit fits its true-colour pictures with.
#include <new>

#include "image/image.h"
#include "pixelwren/quantize.h"
#include "quantize/quantize.h"

using namespace pwcore;

namespace {

// The palette size asked for, or 0 when it is out of range.
uint16_t paletteSize(const pw_quantize_options* options) {
    if (!options || options->colors == 0) return 256;
    return options->colors >= 2 && options->colors <= 256 ? uint16_t(options->colors) : 0;
}

// A given image must be indexed (anything else is a wrong argument) and of the picture's
// size (else the images differ).
pw_result checkTarget(const pw_image& target, const pw_image& rgb) {
    if (target.kind != PW_PIXELS_INDEXED) return PW_ERROR_ARGUMENT;
    if (target.width != rgb.width || target.height != rgb.height) return PW_ERROR_SIZE;
    return PW_OK;
}

pw_result fit(const pw_image& rgb, uint16_t colors, bool dither, unsigned threads, pw_image& target) {
    const RgbPicture picture{rgb.pixels, rgb.width, rgb.height, rgb.stride};
    Color palette[256]{};
    const uint16_t count = quantizePicture(picture, colors, dither, palette, target.pixels, target.stride, threads);
    if (count == 0) return PW_ERROR_ARGUMENT;
    for (uint16_t i = 0; i < count; ++i) target.palette[i] = {palette[i].red, palette[i].green, palette[i].blue};
    target.paletteCount = count;
    return PW_OK;
}

}  // namespace

extern "C" {

PW_API pw_result pw_quantize(const pw_image* rgb, const pw_quantize_options* options, pw_image** out) {
    return pw_quantize_with_threads(rgb, options, 0, out);
}

PW_API pw_result pw_quantize_with_threads(const pw_image* rgb, const pw_quantize_options* options,
                                          unsigned threads, pw_image** out) {
    if (!rgb || !out || rgb->kind != PW_PIXELS_RGB || !rgb->pixels) return PW_ERROR_ARGUMENT;
    const uint16_t colors = paletteSize(options);
    if (colors == 0) return PW_ERROR_ARGUMENT;
    if (*out) {
        const pw_result fits = checkTarget(**out, *rgb);
        if (fits != PW_OK) return fits;
    }
    pw_image* made = *out ? nullptr : newImage(PW_PIXELS_INDEXED, rgb->width, rgb->height);
    if (!*out && !made) return PW_ERROR_MEMORY;
    pw_result result = PW_ERROR_MEMORY;
    try {
        result = fit(*rgb, colors, options && options->dither, threads, made ? *made : **out);
    } catch (const std::bad_alloc&) {
        result = PW_ERROR_MEMORY;
    }
    if (made && result != PW_OK) pw_image_free(made);
    if (made && result == PW_OK) *out = made;
    return result;
}

}  // extern "C"
