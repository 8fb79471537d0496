// SPDX-License-Identifier: MIT
// The kit's animated GIF reader and writer, for the core's GIF tests to hold the core
// against: its own header, in plain types, because the kit's names and the core's
// (PW_OK and the rest) cannot meet in one source file.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace coretest {

using KitColor = std::array<uint8_t, 3>;

struct KitGifFrame {
    std::vector<uint8_t> values;  // the active buffer's, top row first
    std::vector<KitColor> table;  // all 256 entries pwGifNextFrame gave
    uint32_t delayMs = 0;         // pwGifDelay, in milliseconds
};

struct KitGif {
    bool opened = false;
    int width = 0, height = 0;
    std::vector<KitGifFrame> frames;  // as many as pwGifNextFrame gave
};

// The GIF read by pwGifOpen and pwGifNextFrame into a buffer of its screen's size.
KitGif kitReadGif(const std::vector<uint8_t>& bytes);

struct KitGifPicture {
    std::vector<uint8_t> values;    // width x height, top row first
    std::vector<KitColor> palette;  // 1 to 256 colours
    uint16_t delay = 0;             // hundredths
};

// The bytes pwGifBegin, pwGifFrame and pwGifEnd write of these frames; empty when the
// kit refused.
std::vector<uint8_t> kitWriteGif(const std::vector<KitGifPicture>& frames, uint16_t width, uint16_t height);

}  // namespace coretest
