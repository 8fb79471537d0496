// SPDX-License-Identifier: MIT
// The kit's side of the BMP tests: files shown into the active buffer, decoded at full
// colour, and pictures written from the buffer.
#include "bmp_kit_reference.h"

#include "kit/bmp/bmp_true_color.h"
#include "support/bmp_fixture.h"
#include "support/headless_env.h"

namespace coretest {

KitBmpSession::KitBmpSession() : env_(std::make_unique<pwtest::Headless>(8)) { env_->bindKit(); }

// The body runs before env_ is destroyed, so the buffer is released while the kit environment
// still exists. buffer_ is still -1 if only fullColor was used.
KitBmpSession::~KitBmpSession() {
    if (buffer_ < 0) return;
    pwBufferClose();
    pwBufferFree(buffer_);
}

void KitBmpSession::makeBuffer(uint32_t width, uint32_t height) {
    // One buffer is held at a time, so repeated show or makeExact calls release the previous one
    // first.
    if (buffer_ >= 0) {
        pwBufferClose();
        pwBufferFree(buffer_);
    }
    buffer_ = pwBufferCreate(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    pwBufferOpen(buffer_);
}

KitBmpPicture KitBmpSession::show(const std::string& path) {
    KitBmpPicture picture;
    uint8_t header[kPwBmpHeaderSize];
    if (pwBmpHeader(path.c_str(), header) != PW_OK) return picture;
    int16_t w = 0, h = 0;
    pwBmpSize(header, &w, &h);
    // The sign gives only the row order, so -200 becomes 200 for the buffer size and the loops
    // below.
    if (h < 0) h = static_cast<int16_t>(-h);  // a top-down file
    // Returning here leaves shown at -1 and values empty. A height of -32768 has no positive
    // int16_t form and also ends here.
    if (w <= 0 || h <= 0) return picture;
    picture.width = static_cast<uint32_t>(w);
    picture.height = static_cast<uint32_t>(h);
    makeBuffer(picture.width, picture.height);
    picture.shown = pwShowBmp(path.c_str(), PW_NO_REDUCTION);
    // Pixels are read back whatever pwShowBmp returned, so callers check shown before relying on
    // values.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) picture.values.push_back(pwtest::bufferPixel(x, y));
    PwColorTable table{};
    picture.hasTable = pwShownColors(&table) == PW_OK;
    if (picture.hasTable) {
        // With first at 10, a buffer value of 13 means file index 3.
        picture.first = table.first;
        for (uint16_t i = 0; i < table.count; ++i)
            picture.colors.push_back({table.colors[i].red, table.colors[i].green, table.colors[i].blue});
    }
    return picture;
}

KitBmpFullColor KitBmpSession::fullColor(const std::string& path) {
    KitBmpFullColor out;
    FullColorPicture full;
    out.ok = decodeBmpFullColor(path.c_str(), full) == PW_OK;
    if (!out.ok) return out;
    out.width = full.width();
    out.height = full.height();
    for (uint32_t y = 0; y < full.height(); ++y) {
        const uint8_t* row = full.rowFromTop(y);
        // Rows are packed without gaps: pixel (x, y) starts at byte (y * width + x) * 3 of rgb.
        out.rgb.insert(out.rgb.end(), row, row + size_t{full.width()} * 3);
    }
    return out;
}

std::vector<uint8_t> KitBmpSession::makeExact(uint32_t width, uint32_t height, const std::vector<uint8_t>& values,
                                              const std::vector<KitBmpColor>& colors) {
    makeBuffer(width, height);
    // The buffer stores its bottom row first, so with maxY at 2 the top row of values goes to row
    // 2 of bits. values must hold width * height entries.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pwState.bits[size_t(pwState.maxY - int(y)) * pwState.stride + x] = values[size_t(y) * width + x];
    PwColorTable table{};
    table.first = 0;
    table.count = static_cast<uint16_t>(colors.size());
    for (size_t i = 0; i < colors.size(); ++i) table.colors[i] = {colors[i][0], colors[i][1], colors[i][2]};
    const std::string path = env_->folder.file("kit.bmp");
    // The bounds are inclusive, so a width of 640 is passed as 0 to 639.
    if (pwMakeBmpExact(0, static_cast<int16_t>(width - 1), 0, static_cast<int16_t>(height - 1), &table,
                       path.c_str()) != PW_OK)
        return {};
    return pwtest::readBytes(path);
}

}  // namespace coretest
