// SPDX-License-Identifier: MIT
#include "scale_workloads.h"

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "byte_writer.h"
#include "workloads.h"

namespace pwbench {

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A frame chunk of these sub-chunks, each given as (type, data).
Bytes frameChunk(const std::vector<std::pair<uint16_t, Bytes>>& subChunks) {
    Bytes body;
    for (const auto& [type, data] : subChunks) {
        // The size counts its own 6 header bytes. A square's data is 4 + 12 * 15 = 184 bytes, so
        // its sub-chunk says 190 and its frame 206.
        put32(body, static_cast<uint32_t>(6 + data.size()));
        put16(body, type);
        body.insert(body.end(), data.begin(), data.end());
    }
    Bytes frame;
    put32(frame, static_cast<uint32_t>(16 + body.size()));
    put16(frame, 0xF1FA);
    put16(frame, static_cast<uint32_t>(subChunks.size()));
    // Only 8 header bytes are written so far; zeros fill the rest, so that the sub-chunks start at
    // offset 16.
    frame.resize(16, 0);
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

// The first frame: 64-level colours (type 11) and the picture as byte runs (type 15),
// literal packets of up to 127 bytes.
Bytes firstFrame(const Picture& picture) {
    Bytes colors;
    put16(colors, 1);
    // No entries are skipped, and a count byte of 0 stands for 256, so the palette must hold
    // exactly that many colours.
    colors.push_back(0);
    colors.push_back(0);  // 256 colours
    for (const ColorTriple& c : picture.palette) {
        colors.push_back(c.red >> 2);
        colors.push_back(c.green >> 2);
        colors.push_back(c.blue >> 2);
    }
    Bytes runs;
    for (int y = 0; y < picture.height; ++y) {
        runs.push_back(0);  // packet count, not read
        for (int x = 0; x < picture.width;) {
            const int n = std::min(127, picture.width - x);
            // In a byte run a negative count marks literal bytes, and 127 keeps it within a signed
            // byte. Packets end with the row: 160 pixels become 127 and 33, stored as 129 and 223.
            runs.push_back(static_cast<uint8_t>(-n));
            const uint8_t* row = picture.pixels.data() + static_cast<size_t>(y) * picture.width;
            runs.insert(runs.end(), row + x, row + x + n);
            x += n;
        }
    }
    return frameChunk({{11, colors}, {15, runs}});
}

// A later frame: a line-compressed chunk (type 12) that draws a 12 x 12 square of
// values at (x, y).
Bytes squareFrame(int x, int y, uint32_t seed) {
    constexpr int kSide = 12;
    Bytes lines;
    put16(lines, static_cast<uint32_t>(y));
    put16(lines, kSide);
    for (int row = 0; row < kSide; ++row) {
        lines.push_back(1);  // one packet
        lines.push_back(static_cast<uint8_t>(x));
        // Here a positive count marks literal bytes, the opposite of the byte runs in the first
        // frame.
        lines.push_back(kSide);
        for (int k = 0; k < kSide; ++k) {
            // The seed is a copy, so drawing the noise leaves the caller's sequence of positions
            // unchanged.
            seed = seed * 1103515245u + 12345u;
            lines.push_back(static_cast<uint8_t>(seed >> 24));
        }
    }
    return frameChunk({{12, lines}});
}

void save(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

std::string scalePicture(const std::string& folder, bool pcx, bool photo, int side) {
    const std::string path = folder + "/scale-" + (photo ? "photo-" : "flat-") + std::to_string(side) +
                             (pcx ? ".pcx" : ".bmp");
    // The name carries kind, side and format, so a file already there is returned without building
    // the picture again.
    if (exists(path)) return path;
    const Picture picture = photo ? photoPicture(side, side) : flatPicture(side, side);
    if (pcx)
        writePcx(path, picture);
    else
        writeBmp(path, picture, 8);
    return path;
}

std::string scaleFlic(const std::string& folder, int frames) {
    const std::string path = folder + "/scale-" + std::to_string(frames) + ".fli";
    if (exists(path)) return path;
    Bytes file;
    // Holds the place of the file size, which is known only once every frame is appended.
    put32(file, 0);
    put16(file, 0xAF11);
    // The field has 16 bits, so frames must not exceed 65535.
    put16(file, static_cast<uint32_t>(frames));
    put16(file, kScaleFlicWidth);
    put16(file, kScaleFlicHeight);
    put16(file, 8);
    put16(file, 3);
    put16(file, 5);  // 5/70 s a frame
    file.resize(128, 0);
    const Bytes first = firstFrame(photoPicture(kScaleFlicWidth, kScaleFlicHeight));
    file.insert(file.end(), first.begin(), first.end());
    uint32_t seed = 20261222;
    // Starts at 1 because the full first picture counts as a frame.
    for (int k = 1; k < frames; ++k) {
        seed = seed * 1103515245u + 12345u;
        // Keeps the square inside the picture: x is at most 147, so its last column is 158, and x
        // also fits the single skip byte.
        const int x = static_cast<int>((seed >> 8) % (kScaleFlicWidth - 12));
        const int y = static_cast<int>((seed >> 20) % (kScaleFlicHeight - 12));
        const Bytes frame = squareFrame(x, y, seed);
        file.insert(file.end(), frame.begin(), frame.end());
    }
    const auto size = static_cast<uint32_t>(file.size());
    // Little-endian, low byte first: 100 frames make 128 + 17100 + 99 * 206 = 37622 bytes, stored
    // as F6 92 00 00.
    for (int i = 0; i < 4; ++i) file[static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
    save(path, file);
    return path;
}

}  // namespace pwbench
