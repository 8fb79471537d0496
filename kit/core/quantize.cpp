// Fitting a true-colour picture into a palette: its own colours when it has few enough,
// otherwise Wu's palette with every pixel mapped to its nearest entry, or spread by
// Floyd-Steinberg error diffusion.
#include "quantize.h"

#include <algorithm>
#include <array>
#include <vector>

#include "nearest_color.h"
#include "wu_palette.h"

namespace {

uint32_t packed(const uint8_t* p) { return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]; }

// The picture's distinct colours, as long as there are at most 256 of them: open
// addressing over four times as many slots, a key of 0 marking a free one.
class ExactColors {
public:
    // The slot of the colour, or of the free place where it would go.
    size_t slotOf(uint32_t rgb) const {
        const uint32_t key = rgb + 1;
        size_t slot = (key * 2654435761u) >> (32 - kBits);
        while (keys_[slot] != key && keys_[slot] != 0) slot = (slot + 1) & (kSlots - 1);
        return slot;
    }
    bool holds(size_t slot) const { return keys_[slot] != 0; }
    uint8_t index(size_t slot) const { return indices_[slot]; }
    void add(size_t slot, uint32_t rgb, uint8_t index) { keys_[slot] = rgb + 1, indices_[slot] = index; }

private:
    static constexpr int kBits = 10;
    static constexpr size_t kSlots = size_t{1} << kBits;
    std::array<uint32_t, kSlots> keys_{};
    std::array<uint8_t, kSlots> indices_{};
};

// Gathers the colours in the order they first appear; 0 once there are more than
// `colors`, which for a photograph is known within its first rows.
uint16_t collectExactColors(const RgbPicture& picture, uint16_t colors, ColorTriple* palette, ExactColors& table) {
    uint16_t count = 0;
    for (uint32_t y = 0; y < picture.height; ++y) {
        const uint8_t* p = picture.pixels + y * picture.stride;
        for (uint32_t x = 0; x < picture.width; ++x, p += 3) {
            const uint32_t rgb = packed(p);
            const size_t slot = table.slotOf(rgb);
            if (table.holds(slot)) continue;
            if (count == colors) return 0;
            table.add(slot, rgb, uint8_t(count));
            palette[count++] = {p[0], p[1], p[2]};
        }
    }
    return count;
}

void mapExactly(const RgbPicture& picture, const ExactColors& table, uint8_t* indices, size_t indexStride) {
    for (uint32_t y = 0; y < picture.height; ++y) {
        const uint8_t* p = picture.pixels + y * picture.stride;
        uint8_t* out = indices + y * indexStride;
        for (uint32_t x = 0; x < picture.width; ++x, p += 3) out[x] = table.index(table.slotOf(packed(p)));
    }
}

// Each pixel to its nearest entry; a pixel of the same colour as the one before it
// (flat areas, drawn pictures) skips the search.
void mapToNearest(const RgbPicture& picture, NearestColor& nearest, uint8_t* indices, size_t indexStride) {
    for (uint32_t y = 0; y < picture.height; ++y) {
        const uint8_t* p = picture.pixels + y * picture.stride;
        uint8_t* out = indices + y * indexStride;
        uint32_t last = packed(p);
        uint8_t lastIndex = nearest.find(p[0], p[1], p[2]);
        for (uint32_t x = 0; x < picture.width; ++x, p += 3) {
            const uint32_t rgb = packed(p);
            if (rgb != last) last = rgb, lastIndex = nearest.find(p[0], p[1], p[2]);
            out[x] = lastIndex;
        }
    }
}

// Floyd-Steinberg error diffusion, serpentine. The errors of the row and of the next are
// kept in sixteenths, with a spare pixel at either end; a pixel plus its error is clamped
// to 0..255, which keeps every error within one pixel's range.
class Diffusion {
public:
    Diffusion(const RgbPicture& picture, const ColorTriple* palette, NearestColor& nearest)
        : picture_(picture), palette_(palette), nearest_(nearest), row_((picture.width + 2) * 3),
          next_((picture.width + 2) * 3) {}

    void mapRow(uint32_t y, uint8_t* out) {
        const bool leftward = y & 1;
        const int step = leftward ? -1 : 1;
        const uint8_t* in = picture_.pixels + y * picture_.stride;
        std::fill(next_.begin(), next_.end(), 0);
        for (uint32_t i = 0; i < picture_.width; ++i) {
            const uint32_t x = leftward ? picture_.width - 1 - i : i;
            out[x] = mapPixel(in + size_t{x} * 3, (size_t{x} + 1) * 3, step);
        }
        row_.swap(next_);
    }

private:
    uint8_t mapPixel(const uint8_t* pixel, size_t at, int step) {
        int value[3];
        for (int c = 0; c < 3; ++c) value[c] = std::clamp(pixel[c] + ((row_[at + c] + 8) >> 4), 0, 255);
        const uint8_t index = nearest_.find(value[0], value[1], value[2]);
        const ColorTriple& chosen = palette_[index];
        const int error[3] = {value[0] - chosen.red, value[1] - chosen.green, value[2] - chosen.blue};
        const size_t ahead = at + size_t(step * 3), behind = at - size_t(step * 3);
        for (int c = 0; c < 3; ++c) {
            row_[ahead + c] += error[c] * 7;
            next_[behind + c] += error[c] * 3;
            next_[at + c] += error[c] * 5;
            next_[ahead + c] += error[c];
        }
        return index;
    }

    const RgbPicture& picture_;
    const ColorTriple* palette_;
    NearestColor& nearest_;
    std::vector<int> row_, next_;
};

void mapWithDither(const RgbPicture& picture, const ColorTriple* palette, NearestColor& nearest, uint8_t* indices,
                   size_t indexStride) {
    Diffusion diffusion(picture, palette, nearest);
    for (uint32_t y = 0; y < picture.height; ++y) diffusion.mapRow(y, indices + y * indexStride);
}

}  // namespace

uint16_t quantizePicture(const RgbPicture& picture, uint16_t colors, bool dither, ColorTriple* palette,
                         uint8_t* indices, size_t indexStride) {
    if (colors == 0 || colors > 256 || !picture.pixels || picture.width == 0 || picture.height == 0) return 0;
    ExactColors table;
    if (uint16_t exact = collectExactColors(picture, colors, palette, table)) {
        mapExactly(picture, table, indices, indexStride);
        return exact;
    }
    const uint16_t count = chooseWuPalette(picture, colors, palette);
    NearestColor nearest(palette, count);
    if (dither)
        mapWithDither(picture, palette, nearest, indices, indexStride);
    else
        mapToNearest(picture, nearest, indices, indexStride);
    return count;
}
