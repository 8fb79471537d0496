// SPDX-License-Identifier: MIT
// The kit's side of the PNG writer's tests: a picture put into the active buffer and
// written by pwMakePng.
#include "png_kit_reference.h"

#include "support/bmp_fixture.h"
#include "support/flic_env.h"

namespace coretest {

std::vector<uint8_t> kitPngFile(uint32_t width, uint32_t height, const std::vector<uint8_t>& values,
                                const std::vector<std::array<uint8_t, 3>>& colours) {
    pwtest::FlicKit kit(static_cast<uint16_t>(width), static_cast<uint16_t>(height), 8);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) kit.pixel(int(x), int(y)) = values[size_t(y) * width + x];
    PwColorTable table{};
    table.first = 0;
    table.count = static_cast<uint16_t>(colours.size());
    for (size_t i = 0; i < colours.size(); ++i) table.colors[i] = {colours[i][0], colours[i][1], colours[i][2]};
    const std::string path = kit.env.folder.file("kit.png");
    if (pwMakePng(0, int16_t(width - 1), 0, int16_t(height - 1), &table, path.c_str()) != PW_OK) return {};
    return pwtest::readBytes(path);
}

}  // namespace coretest
