// SPDX-License-Identifier: MIT
// The kit's side of the PCX tests: files shown into the active buffer and pictures
// written from it.
#include "pcx_kit_reference.h"

#include "support/bmp_fixture.h"
#include "support/headless_env.h"
#include "support/pcx_fixtures.h"

namespace coretest {

KitPcxSession::KitPcxSession() : env_(std::make_unique<pwtest::Headless>(8)) { env_->bindKit(); }

// Runs before env_ is destroyed, so the buffer is closed and freed while the headless kit still
// exists. A negative buffer_ means none was made.
KitPcxSession::~KitPcxSession() {
    if (buffer_ < 0) return;
    pwBufferClose();
    pwBufferFree(buffer_);
}

std::string KitPcxSession::file(const std::string& name) const { return env_->folder.file(name); }

// Replaces the session's buffer, so show and makeExact can be called repeatedly and in either
// order while holding one at a time.
void KitPcxSession::makeBuffer(uint32_t width, uint32_t height) {
    if (buffer_ >= 0) {
        pwBufferClose();
        pwBufferFree(buffer_);
    }
    buffer_ = pwBufferCreate(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    pwBufferOpen(buffer_);
}

KitPcxPicture KitPcxSession::show(const std::string& path, uint32_t width, uint32_t height) {
    KitPcxPicture picture;
    makeBuffer(width, height);
    // PW_AT_CURSOR draws from the cursor, so it must stand at the corner for buffer and picture
    // pixels to line up.
    pwMoveTo(0, 0);
    picture.shown = pwShowPcx(path.c_str(), PW_NO_REDUCTION | PW_AT_CURSOR);
    for (uint32_t y = 0; y < height; ++y) {
        const std::vector<uint8_t> row = pwtest::bufferRow(static_cast<int>(y), static_cast<int>(width));
        picture.values.insert(picture.values.end(), row.begin(), row.end());
    }
    PwColorTable table{};
    picture.hasTable = pwShownColors(&table) == PW_OK;
    if (picture.hasTable) {
        picture.first = table.first;
        for (uint16_t i = 0; i < table.count; ++i)
            picture.colors.push_back({table.colors[i].red, table.colors[i].green, table.colors[i].blue});
    }
    return picture;
}

std::vector<uint8_t> KitPcxSession::makeExact(uint32_t width, uint32_t height, const std::vector<uint8_t>& values,
                                              const std::vector<KitColor>& colors) {
    makeBuffer(width, height);
    // The buffer's rows are stored bottom up: with maxY 2, the top row (y 0) starts at 2 * stride.
    // values has no padding, hence width there and stride here.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pwState.bits[size_t(pwState.maxY - int(y)) * pwState.stride + x] = values[size_t(y) * width + x];
    PwColorTable table{};
    table.first = 0;
    table.count = static_cast<uint16_t>(colors.size());
    for (size_t i = 0; i < colors.size(); ++i) table.colors[i] = {colors[i][0], colors[i][1], colors[i][2]};
    const std::string path = file("kit.pcx");
    // The bounds are inclusive, so a width of 320 passes 0 and 319. Returning early on refusal
    // keeps a kit.pcx left by an earlier call from being read as this result.
    if (pwMakePcxExact(0, int16_t(width - 1), 0, int16_t(height - 1), &table, path.c_str()) != PW_OK) return {};
    return pwtest::readBytes(path);
}

}  // namespace coretest
