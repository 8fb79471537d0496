// SPDX-License-Identifier: MIT
#include "bmp_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pwtest {

namespace {

// Builds BMP files in memory field by field, and reads back files, byte vectors and the active
// buffer so that a test can compare them. The writers append little-endian values, the wider one
// through the narrower, and the fixture calls them in the order the fields stand in the file. The
// offset and row-size helpers feed both the header fields and the pixel rows, so the two agree.
// The buffer readers go through the global pwState, which must describe an open buffer.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

uint32_t rowBytes(uint32_t width, uint16_t bits) { return (width * bits + 7) / 8; }

}  // namespace

uint32_t BmpFixture::dataOffset() const {
    uint32_t entry = headerSize == 12 ? 3 : 4;
    return 14 + headerSize + entry * static_cast<uint32_t>(colors.size()) + gap;
}

// Rounds up to a multiple of four bytes: 5 pixels of 4 bits are 20 bits, so 3 bytes, stored as 4.
uint32_t BmpFixture::paddedRow() const {
    return (rowBytes(static_cast<uint32_t>(std::abs(width)), bitsPerPixel) + 3) & ~3u;
}

std::vector<uint8_t> BmpFixture::bytes() const {
    uint32_t w = static_cast<uint32_t>(std::abs(width)), h = static_cast<uint32_t>(std::abs(height));
    uint32_t padded = paddedRow();
    // Stored data sets the size when there is any. Fill either pixels or stored: with both, both
    // are written but only stored is counted here.
    const uint32_t dataBytes = stored.empty() ? padded * h : static_cast<uint32_t>(stored.size());
    std::vector<uint8_t> out{'B', 'M'};
    put32(out, dataOffset() + dataBytes);
    put32(out, 0);
    put32(out, dataOffset());
    put32(out, headerSize);
    if (headerSize == 12) {
        put16(out, static_cast<uint32_t>(width));
        put16(out, static_cast<uint32_t>(height));
        put16(out, 1);
        put16(out, bitsPerPixel);
    } else {
        put32(out, static_cast<uint32_t>(width));
        put32(out, static_cast<uint32_t>(height));
        put16(out, 1);
        put16(out, bitsPerPixel);
        put32(out, compression);
        put32(out, dataBytes);
        put32(out, 2835);
        put32(out, 2835);
        put32(out, colorsUsed);
        put32(out, 0);
        out.resize(14 + headerSize, 0);  // the rest of a longer header
    }
    for (const ColorTriple& c : colors) {
        out.push_back(c.blue);
        out.push_back(c.green);
        out.push_back(c.red);
        if (headerSize != 12) out.push_back(0);
    }
    out.resize(out.size() + gap, 0);
    // Stored bottom row first (or top row first when the height is negative).
    for (uint32_t k = 0; k < h && !pixels.empty(); ++k) {
        uint32_t y = height < 0 ? k : h - 1 - k;
        std::vector<uint8_t> row(padded, 0);
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t v = pixels[y * w + x];
            uint32_t bit = x * bitsPerPixel;
            // The leftmost pixel takes the highest bits of its byte. At 1 bit a pixel, x = 10
            // gives bit 10, so byte 1 and shift 8 - 1 - 2 = 5.
            int shift = 8 - bitsPerPixel - static_cast<int>(bit % 8);
            if (bitsPerPixel >= 8)
                row[bit / 8] = v;
            else
                row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | ((v & ((1u << bitsPerPixel) - 1)) << shift));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    out.insert(out.end(), stored.begin(), stored.end());
    return out;
}

// The factors are odd, so each channel runs through 256 different values before it repeats; past n
// = 256 the colours start again.
std::vector<ColorTriple> distinctColors(int n) {
    std::vector<ColorTriple> out;
    for (int i = 0; i < n; ++i)
        out.push_back({static_cast<uint8_t>((i * 67 + 13) & 255), static_cast<uint8_t>((i * 151 + 40) & 255),
                       static_cast<uint8_t>((i * 29 + 200) & 255)});
    return out;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open stays failed through the write, so this check covers both.
    if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Throws std::out_of_range when either byte lies past the end.
uint16_t le16At(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

uint32_t le32At(const std::vector<uint8_t>& bytes, size_t offset) {
    return le16At(bytes, offset) | (uint32_t{le16At(bytes, offset + 2)} << 16);
}

// Rows lie bottom-up in memory, so y = 0 is found maxY strides from the start.
uint8_t bufferPixel(int x, int y) {
    return pwState.bits[size_t(pwState.maxY - y) * pwState.stride + size_t(x)];
}

uint32_t bufferColor(int x, int y) {
    const PALETTEENTRY& e = pwState.logPalette.palPalEntry[bufferPixel(x, y)];
    return (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
}

}  // namespace pwtest
