// SPDX-License-Identifier: MIT
#include "noisy_flic.h"

#include <pixelwren/pixelwren.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace pwbench {
namespace {

// xorshift32: the same grain on every machine.
uint32_t nextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// The film's colours: kShades of the 256 entries, so that a GIF has one left over to
// make the unchanged pixels transparent.
constexpr uint32_t kShades = 200;

// Shading in bands and rings crossing each other: runs of a few pixels at most.
std::vector<uint8_t> busyBackground() {
    std::vector<uint8_t> pixels(size_t{kNoisyFlicWidth} * kNoisyFlicHeight);
    for (int y = 0; y < kNoisyFlicHeight; ++y)
        for (int x = 0; x < kNoisyFlicWidth; ++x) {
            const int ring = ((x - 320) * (x - 320) + (y - 240) * (y - 240)) / 97;
            pixels[size_t{static_cast<unsigned>(y)} * kNoisyFlicWidth + x] =
                static_cast<uint8_t>(static_cast<uint32_t>(x / 3 + y / 2 + ring) % kShades);
        }
    return pixels;
}

bool addFrames(pw_writer* writer, pw_image* image) {
    const std::vector<uint8_t> background = busyBackground();
    uint8_t* pixels = pw_image_pixels(image);
    uint32_t seed = 20260522u;
    for (int k = 0; k < kNoisyFlicFrames; ++k) {
        std::memcpy(pixels, background.data(), background.size());
        // About one pixel in 24 is grain, a few shades off its colour.
        for (size_t i = 0; i < background.size(); ++i) {
            const uint32_t r = nextRandom(seed);
            if (r % 24 == 0) pixels[i] = static_cast<uint8_t>((pixels[i] + 1 + (r >> 8) % 6) % kShades);
        }
        if (pw_writer_add(writer, image, 40) != PW_OK) return false;
    }
    return true;
}

}  // namespace

std::string noisyFlic(const std::string& path) {
    if (std::filesystem::exists(path)) return path;
    pw_image* image = nullptr;
    pw_writer* writer = nullptr;
    bool ok = pw_image_create(&image, PW_PIXELS_INDEXED, kNoisyFlicWidth, kNoisyFlicHeight) == PW_OK &&
              pw_writer_create(&writer, PW_FORMAT_FLC) == PW_OK && pw_writer_set_path(writer, path.c_str()) == PW_OK;
    if (ok) {
        pw_color palette[256];
        for (int i = 0; i < 256; ++i)
            palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>((i * 3) & 255), static_cast<uint8_t>(255 - i)};
        ok = pw_image_set_palette(image, palette, 256) == PW_OK && addFrames(writer, image) &&
             pw_writer_finish(writer) == PW_OK;
    }
    pw_writer_free(writer);
    pw_image_free(image);
    return ok ? path : std::string();
}

}  // namespace pwbench
