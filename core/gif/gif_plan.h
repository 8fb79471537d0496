// SPDX-License-Identifier: MIT
// How a frame's values become a GIF image's indices: through the global table, or a local
// table of the colours the rectangle needs, with or without a transparent index for the
// pixels that keep their colour. Internal to the core (the kit's GIF writer shares it).
#pragma once

#include "gif/gif_scan.h"
#include "gif/gif_table.h"

namespace pwcore {

constexpr int kNoTransparent = -1;

struct Encoding {
    bool local = false;
    int transparent = kNoTransparent;  // the index of unchanged pixels
    GifTable table;                          // the local table
    uint8_t map[256];                        // value v is stored as map[v]
};

// In the global table: false when a colour is missing, or no index is left over for the
// unchanged pixels.
bool planGlobal(const GifTable& global, const GifPicture& frame, const RectUse& use, bool transparent, Encoding& e);
// In a table of the rectangle's own colours: false when no index is left over for the
// unchanged pixels.
bool planLocal(const GifPicture& frame, const RectUse& use, bool transparent, Encoding& e);
// Whether a local table of localBits might store about `codes` LZW codes in fewer bytes,
// its own entries included, than the global table of globalBits.
bool localMayPay(uint8_t globalBits, uint8_t localBits, uint32_t codes);

}  // namespace pwcore
