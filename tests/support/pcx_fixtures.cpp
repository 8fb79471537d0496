// SPDX-License-Identifier: MIT
#include "pcx_fixtures.h"

#include <signal.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace pwtest {

// Builds PCX files in memory and reads back the kit's pixels and colours. A PcxFixture starts with
// a filled header; lines and raw append to data, paletteBlock appends to tail, and bytes joins
// header, data and tail in that order for save. The data is not compared with the header, so a
// test can build a file whose parts disagree. bufferRow and paletteColor read the shared pwState
// as it is at the call.
PcxFixture::PcxFixture(int width, int height, int bitsPerPixel, int planes, int version, int x0,
                       int y0) {
    header.manufacturer = 10;
    header.version = static_cast<uint8_t>(version);
    header.encoding = 1;
    header.bitsPerPixel = static_cast<uint8_t>(bitsPerPixel);
    header.xMin = static_cast<int16_t>(x0);
    header.yMin = static_cast<int16_t>(y0);
    // The window's edges are inclusive: a width of 10 from x0 = 5 gives xMax 14.
    header.xMax = static_cast<int16_t>(x0 + width - 1);
    header.yMax = static_cast<int16_t>(y0 + height - 1);
    header.planes = static_cast<int8_t>(planes);
    // Bits are rounded up to whole bytes, then to an even count: 17 one-bit pixels need 3 bytes
    // and are stored as 4.
    int bytes = (width * bitsPerPixel + 7) / 8;
    header.bytesPerLine = static_cast<uint16_t>(bytes + bytes % 2);
    for (int i = 0; i < 16; ++i)
        header.palette16[i] = {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 16),
                               static_cast<uint8_t>(i * 5)};
}

PcxFixture& PcxFixture::lines(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) {
        // The two top bits mark a run and the low six hold its length, 1. Written this way, values
        // of 0xC0 and above are not mistaken for run marks.
        data.push_back(0xC1);
        data.push_back(b);
    }
    return *this;
}

PcxFixture& PcxFixture::raw(std::initializer_list<int> bytes) {
    for (int b : bytes) data.push_back(static_cast<uint8_t>(b));
    return *this;
}

PcxFixture& PcxFixture::paletteBlock(const std::vector<ColorTriple>& colors, uint8_t marker) {
    tail.push_back(marker);
    for (int i = 0; i < 256; ++i) {
        // A short list is filled up with black and entries past 256 are ignored, so the block's
        // size does not depend on the list.
        ColorTriple c = i < static_cast<int>(colors.size()) ? colors[i] : ColorTriple{0, 0, 0};
        tail.insert(tail.end(), {c.red, c.green, c.blue});
    }
    return *this;
}

std::vector<uint8_t> PcxFixture::bytes() const {
    // Sized once and filled: GCC 12 at -O3 sees a false out-of-bounds copy in insert().
    std::vector<uint8_t> out(sizeof header + data.size() + tail.size());
    std::memcpy(out.data(), &header, sizeof header);
    std::copy(tail.begin(), tail.end(), std::copy(data.begin(), data.end(), out.begin() + sizeof header));
    return out;
}

std::string PcxFixture::save(const std::string& path) const {
    std::vector<uint8_t> b = bytes();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                static_cast<std::streamsize>(b.size()));
    return path;
}

std::vector<ColorTriple> distinctColors() {
    std::vector<ColorTriple> colors(256);
    for (int i = 0; i < 256; ++i)
        colors[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)};
    return colors;
}

std::vector<uint8_t> bufferRow(int y, int count) {
    // Rows are stored bottom-up: y = maxY is at the start of bits and y = 0 is maxY strides in.
    // The caller keeps y within 0 to maxY.
    const uint8_t* row = pwState.bits + static_cast<size_t>(pwState.maxY - y) * pwState.stride;
    return {row, row + count};
}

uint32_t paletteColor(uint8_t index) {
    const PALETTEENTRY& e = pwState.logPalette.palPalEntry[index];
    return static_cast<uint32_t>(e.peRed) << 16 | static_cast<uint32_t>(e.peGreen) << 8 | e.peBlue;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lower = saved_;
    // Only the soft limit is lowered, because an unprivileged process could not raise a lowered
    // hard limit again.
    lower.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lower);
}

FileSizeLimit::~FileSizeLimit() {
    // The limit goes back before the signal handler, so no write meets the low limit with the
    // signal active again.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
}

}  // namespace pwtest
