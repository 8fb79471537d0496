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
 * the caller's; else an indexed image of that size, filled). options may be null. */
PW_API pw_result pw_quantize(const pw_image* rgb, const pw_quantize_options* options, pw_image** out);

#ifdef __cplusplus
}
#endif

#endif
