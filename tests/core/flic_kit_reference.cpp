// SPDX-License-Identifier: MIT
#include "flic_kit_reference.h"

#include <algorithm>

#include "support/flic_env.h"
#include "support/flic_reference.h"

namespace kitflic {

// Goes through a file on disk because pwFlicOpen takes a path. Frames are played one at a time so
// that the pixels and the palette can be copied out after each. A flic that does not open gives an
// empty list, and a frame that fails to play ends the list early, so callers learn of both from
// its size.
std::vector<Frame> decode(const std::vector<uint8_t>& bytes, uint16_t width, uint16_t height, unsigned count) {
    pwtest::FlicKit kit(width, height);
    const std::string path = kit.save("decoded.flc", bytes);
    // The player's own values: its translation left the identity, as a flag-8 palette
    // chunk leaves it, also for what is drawn before the first palette chunk.
    pwtest::identityRemap();
    std::vector<Frame> frames;
    FlicContext ctx{};
    if (pwFlicOpen(path.c_str(), &ctx) != PW_OK) return frames;
    while (frames.size() < count && pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY | PW_NO_REDUCTION) == 1) {
        Frame f;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) f.pixels.push_back(kit.pixel(x, y));
        // flicPalette is shared by the whole player, so it is copied before the next frame can
        // change it.
        for (const ColorTriple& c : flicPalette) f.rgb.insert(f.rgb.end(), {c.red, c.green, c.blue});
        frames.push_back(std::move(f));
    }
    pwFlicClose(&ctx);
    return frames;
}

std::vector<uint8_t> write(const std::vector<Frame>& frames, uint16_t width, uint16_t height, bool flc,
                           bool roundColors, uint32_t delayMs) {
    pwtest::FlicKit kit(width, height);
    const std::string path = kit.env.folder.file(flc ? "kit.flc" : "kit.fli");
    const auto flags = static_cast<uint16_t>((flc ? PW_FLIC_FLC : 0) | (roundColors ? PW_FLIC_ROUND_COLORS : 0));
    PwFlicWriter* flic = nullptr;
    if (pwFlicBegin(path.c_str(), width, height, flags, delayMs, &flic) != PW_OK) return {};
    for (const Frame& f : frames) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) kit.pixel(x, y) = f.pixels[static_cast<size_t>(y) * width + x];
        // Three bytes make one colour: 768 bytes of rgb give a count of 256.
        PwColorTable table{0, static_cast<uint16_t>(f.rgb.size() / 3), {}};
        for (size_t i = 0; i < table.count; ++i) table.colors[i] = {f.rgb[3 * i], f.rgb[3 * i + 1], f.rgb[3 * i + 2]};
        if (pwFlicAddFrame(flic, &table) != PW_OK) {
            // Once pwFlicBegin has succeeded, both ways out end the writer: with false after a
            // refused frame, with true when all are in.
            pwFlicEnd(flic, false);
            return {};
        }
    }
    if (pwFlicEnd(flic, true) != PW_OK) return {};
    return pwtest::flic::readFile(path);
}

}  // namespace kitflic
