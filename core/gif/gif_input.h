// SPDX-License-Identifier: MIT
// giflib's reader over the core's Source: its read function, the file it opens, and the
// records it steps through, for the GIF decoder. Internal to the core.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "image/failure.h"
#include "io/source.h"

namespace pwcore {

// Where giflib's reads come from. While keep is set, the bytes read are kept in it too
// (at most keepLimit), so that an input that cannot go back can be read a second time.
struct GifInput {
    Source* in = nullptr;
    std::vector<uint8_t>* keep = nullptr;
    uint64_t keepLimit = 0;
    bool overLimit = false;
    bool ended = false;  // a read fell short: the data ends
};

struct GifClose {
    void operator()(GifFileType* gif) const;
};
using GifFile = std::unique_ptr<GifFileType, GifClose>;

// giflib's reader over input, the header and screen read: nullptr with the failure set.
GifFile openGif(GifInput& input, Failure& failure);
// A failure of giflib's: the input's own (reading failed, the data ended, a limit) or
// the file's, with where it happened ("in frame 3").
pw_result gifFailure(const GifInput& input, const GifFileType* gif, Failure& failure, const char* where);
// Reads an extension whole, taking a graphics control extension's facts into control.
bool readGifExtension(GifFileType* gif, GraphicsControlBlock& control);
// giflib keeps a record of every image it has met; the decoder needs none, and a long
// animation would otherwise grow it without end.
void forgetGifImages(GifFileType* gif);

constexpr GraphicsControlBlock kNoGifControl{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};

}  // namespace pwcore
