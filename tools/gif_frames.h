// An animated GIF's frames as a viewer shows them, read through giflib: each drawn over
// the screen left by the ones before and their disposal, then given indices in at most
// 256 colours. A colour keeps its index while frames show it, so that the flic's deltas
// and palette chunks hold only what changed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/core/pixelwren.h"

struct GifFileType;

class GifFrames {
public:
    GifFrames() = default;
    ~GifFrames();
    GifFrames(const GifFrames&) = delete;
    GifFrames& operator=(const GifFrames&) = delete;

    // Reads the whole file; false, with why, when giflib cannot.
    bool open(const std::string& path, std::string& why);
    int width() const;
    int height() const;
    int count() const;
    // Frame k's delay in hundredths of a second; 0, which viewers show as 10, as 10.
    uint32_t delay(int k) const;
    // Composes the next frame into indices (width x height, top row first) and table;
    // false, with why, when it lies outside the screen or shows more than 256 colours.
    bool next(std::vector<uint8_t>& indices, PwColorTable& table, std::string& why);

private:
    bool draw(int k, std::string& why);
    void dispose(int k);
    bool index(std::vector<uint8_t>& indices, PwColorTable& table, std::string& why);

    GifFileType* gif_ = nullptr;
    int next_ = 0;
    uint32_t background_ = 0;
    std::vector<uint32_t> screen_, saved_;  // 0xRRGGBB
    std::unordered_map<uint32_t, uint8_t> indexOf_;
    std::array<uint32_t, 256> colorOf_{};
    std::array<bool, 256> assigned_{};
};
