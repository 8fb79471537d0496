// SPDX-License-Identifier: MIT
// The thumbnail of a picture the core decoded, in true colour by area averaging.
#pragma once

#include "core_picture.h"
#include "thumbnail_scaler.h"
#include "thumbnail_size.h"

// The colours of an indexed image's values: its palette, black past it.
RgbOfValue colorsOfPalette(const pw_image* image);

// The image (indexed: its palette's colours averaged; or RGB) averaged down to to, as an
// RGB image; null when there is no memory for it.
CoreImage thumbnailOf(const pw_image* image, ThumbnailSize to);
