// SPDX-License-Identifier: MIT
// The 128-byte PCX header, read field by field, and the kinds of pixel data this core
// decodes. Internal to the core.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/failure.h"
#include "pixelwren/common.h"

namespace pwcore::pcx {

constexpr size_t kHeaderSize = 128;
constexpr uint8_t kManufacturer = 10;
constexpr uint8_t kRunLengthEncoding = 1;
// The window's corners and the bytes of a line are 16-bit fields: a window from 0 holds
// at most this many columns or rows.
constexpr uint32_t kLargestSide = 65535;

// The kit's rule for telling a PCX file: its whole header, and the manufacturer's byte
// alone, for the kit's player reads versions, encodings and depths that the reader's
// test (isPcx, codec/codecs.h) refuses.
constexpr bool startsKitPcx(const uint8_t* head, size_t count) {
    return count >= kHeaderSize && head[0] == kManufacturer;
}

// How a decoded scan line holds its pixels.
enum class Layout {
    packed,     // one plane of 1, 2, 4 or 8 bits a pixel, the leftmost in the high bits
    planar,     // 1 bit in each of 2, 3 or 4 planes: plane p gives bit p of the index
    trueColor,  // 8 bits in 3 planes: the red, green and blue lines one after another
};

struct Header {
    uint8_t version = 0;
    uint8_t encoding = 0;
    uint8_t bitsPerPixel = 0;  // in each plane
    uint8_t planes = 0;
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // the window, inclusive
    uint16_t bytesPerLine = 0;                       // of one plane
    pw_color colors[16] = {};
};

// How the pixels of a decoded scan line are read.
struct LineForm {
    Layout layout = Layout::packed;
    uint32_t pixelBits = 8;     // packed: 1, 2, 4 or 8; planar: the planes read (0 to 4); true colour: 24
    uint32_t bytesPerLine = 0;  // of one plane
    uint32_t reach = 0;         // the columns that the line's bytes describe
};

// How a line of any header's bits and planes is read, the kinds that shapeOf refuses
// too (a viewer may show those as the nearest kind): 8, 4 or 2 bits from the first plane,
// 1 bit from a lone plane, else 1 bit from each of up to four planes; three planes of 8
// bits are true colour. Planes below 1 describe no bytes.
LineForm lineFormOf(int bitsPerPixel, int planes, uint32_t bytesPerLine);

// What the decoder works out from a header it accepted; nothing here is the file's word.
struct Shape {
    LineForm form;
    uint32_t width = 0, height = 0;
    uint32_t lineBytes = 0;  // the decoded bytes of one scan line, every plane
};

Header parseHeader(const uint8_t (&bytes)[kHeaderSize]);
// A window whose right or bottom lies before its left or top holds no pixels.
inline bool windowHoldsPixels(const Header& h) { return h.xMax >= h.xMin && h.yMax >= h.yMin; }
// The window's size, for one that holds pixels.
inline uint32_t windowWidth(const Header& h) { return static_cast<uint32_t>(h.xMax - h.xMin + 1); }
inline uint32_t windowHeight(const Header& h) { return static_cast<uint32_t>(h.yMax - h.yMin + 1); }
// The window's corners as the file's unsigned fields, which the core's decoder reads: a
// side of 32768 to 65535 rows is no negative corner. The kit keeps the signed view above.
struct StoredWindow {
    uint16_t xMin, yMin, xMax, yMax;
    bool holdsPixels() const { return xMax >= xMin && yMax >= yMin; }
    uint32_t width() const { return uint32_t{xMax} - xMin + 1; }
    uint32_t height() const { return uint32_t{yMax} - yMin + 1; }
};
inline StoredWindow storedWindow(const Header& h) {
    return {static_cast<uint16_t>(h.xMin), static_cast<uint16_t>(h.yMin), static_cast<uint16_t>(h.xMax),
            static_cast<uint16_t>(h.yMax)};
}
// Checks the header and works out its shape: PW_OK, or PW_ERROR_FORMAT / UNSUPPORTED /
// CORRUPT with the reason in failure.
pw_result shapeOf(const Header& header, Shape& shape, Failure& failure);

}  // namespace pwcore::pcx
