// SPDX-License-Identifier: MIT
/* Pixelwren: the core library, a C interface to reading and writing BMP, PCX, PNG, GIF
 * and FLI/FLC files. Including this one header gives all of it. */
#ifndef PIXELWREN_PIXELWREN_H
#define PIXELWREN_PIXELWREN_H

#include "common.h"
#include "image.h"
#include "quantize.h"
#include "reader.h"
#include "writer.h"

#endif
