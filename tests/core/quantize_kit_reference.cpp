// SPDX-License-Identifier: MIT
// The kit's side of the quantizer's tests: a true-colour BMP shown into a buffer, and
// what its pixels and tables then hold.
#include "quantize_kit_reference.h"

#include "support/bmp_fixture.h"
#include "support/headless_env.h"

namespace coretest {

namespace {

// Red lands in the top byte used, so {1, 2, 3} becomes 0x010203, the form in which the tests hold
// the core's palette too.
uint32_t packed(const ColorTriple& c) { return uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue; }

// Appends row by row from the top, so pixel (x, y) ends up at y * width + x in both lists; fit
// must come in with them empty.
void readBuffer(uint32_t width, uint32_t height, KitFit& fit) {
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            fit.values.push_back(pwtest::bufferPixel(int(x), int(y)));
            fit.shows.push_back(pwtest::bufferColor(int(x), int(y)));
        }
}

}  // namespace

KitSession::KitSession() : env_(std::make_unique<pwtest::Headless>()) { env_->bindKit(); }
KitSession::~KitSession() = default;

std::string KitSession::file(const std::string& name) const { return env_->folder.file(name); }

KitFit KitSession::showBmp(const std::string& path, uint32_t width, uint32_t height, bool ownColors, bool dither) {
    KitFit fit;
    const int16_t buffer = pwBufferCreate(uint16_t(width), uint16_t(height));
    // With no open buffer the result keeps shown at -1 and its lists empty.
    if (pwBufferOpen(buffer) != PW_OK) return fit;
    const uint16_t flags = uint16_t((ownColors ? PW_NO_REDUCTION : 0) | (dither ? PW_DITHER : 0));
    fit.shown = pwShowBmp(path.c_str(), flags);
    PwColorTable table{};
    // The table is taken only when it starts at entry 0, so that palette[i] is the colour of pixel
    // value i.
    if (fit.shown == PW_OK && ownColors && pwShownColors(&table) == PW_OK && table.first == 0)
        for (uint16_t i = 0; i < table.count; ++i) fit.palette.push_back(packed(table.colors[i]));
    // The pixels have to be read before the buffer is closed and freed below.
    if (fit.shown == PW_OK) readBuffer(width, height, fit);
    pwBufferClose();
    pwBufferFree(buffer);
    return fit;
}

void writeTrueColorBmp(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb) {
    pwtest::BmpFixture f;
    f.width = int32_t(width);
    f.height = int32_t(height);
    f.bitsPerPixel = 24;
    // BMP rows take a multiple of four bytes: 13 pixels are 39 bytes, rounded up to 40.
    const size_t padded = (size_t{width} * 3 + 3) & ~size_t{3};
    for (uint32_t k = 0; k < height; ++k) {
        const uint8_t* row = rgb.data() + size_t{height - 1 - k} * width * 3;  // stored bottom row first
        // A 24-bit BMP stores each pixel as blue, green, red.
        for (uint32_t x = 0; x < width; ++x) f.stored.insert(f.stored.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
        // Zeros fill the row up to its padded length, none when width * 3 is already a multiple of
        // four.
        f.stored.resize(f.stored.size() + padded - size_t{width} * 3, 0);
    }
    pwtest::writeBytes(path, f.bytes());
}

}  // namespace coretest
