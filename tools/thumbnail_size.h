// SPDX-License-Identifier: MIT
// The size of a thumbnail.
#pragma once

// The size that fits width x height inside size x size with its aspect ratio kept; a
// picture that fits already keeps its size.
struct ThumbnailSize {
    int width, height;
};
ThumbnailSize thumbnailSize(int width, int height, int size);
