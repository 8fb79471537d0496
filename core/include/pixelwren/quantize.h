// SPDX-License-Identifier: MIT
/* Pixelwren core: the quantizer, which fits a true-colour picture into a palette. */
#ifndef PIXELWREN_QUANTIZE_H
#define PIXELWREN_QUANTIZE_H

#include "image.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct pw_quantize_options {
    uint32_t colors; /* 2 to 256; 0 means 256 */
    int dither;      /* Floyd-Steinberg dithering */
} pw_quantize_options;

/* Fits the RGB image into an indexed one of the same size (made when *out is null, then
 * the caller's; else an indexed image of that size, filled). options may be null. The
 * pixels are mapped on one thread per online core (for pictures large enough to gain). */
PW_API pw_result pw_quantize(const pw_image* rgb, const pw_quantize_options* options, pw_image** out);

/* pw_quantize on at most `threads` threads: 0 is one per online core, 1 the calling thread
 * alone. The result is the same byte for byte whatever the number. */
PW_API pw_result pw_quantize_with_threads(const pw_image* rgb, const pw_quantize_options* options,
                                          unsigned threads, pw_image** out);

#ifdef __cplusplus
}
#endif

#endif
