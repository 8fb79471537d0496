// SPDX-License-Identifier: MIT
#include "gif_kit_reference.h"

#include <fstream>
#include <iterator>
#include <string>

#include "support/flic_env.h"

namespace coretest {

// Round-trips GIF data through the library's file-based reader and writer, using a temporary file
// in the kit's folder. Reading turns bytes into per-frame pixel values, colours and delays;
// writing takes pictures back to bytes. In both directions the kit's pixels carry one frame at a
// time.
KitGif kitReadGif(const std::vector<uint8_t>& bytes) {
    KitGif gif;
    if (bytes.size() < 10) return gif;
    // Little-endian: bytes 0x40, 0x01 give 0x40 | 0x100 = 320.
    gif.width = bytes[6] | bytes[7] << 8;
    gif.height = bytes[8] | bytes[9] << 8;
    pwtest::FlicKit kit{uint16_t(gif.width), uint16_t(gif.height)};
    const std::string path = kit.env.folder.file("kit.gif");
    // The temporary stream closes at the end of this statement, so the data is flushed before
    // pwGifOpen reads the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    PwGifReader* reader = nullptr;
    if (pwGifOpen(path.c_str(), &reader) != PW_OK) return gif;
    gif.opened = true;
    for (uint16_t k = 0; k < pwGifFrames(reader); ++k) {
        PwColorTable table;
        // A failed frame ends the loop but keeps earlier ones, with opened still true.
        if (pwGifNextFrame(reader, &table) != PW_OK) break;
        KitGifFrame f;
        for (int y = 0; y < gif.height; ++y)
            for (int x = 0; x < gif.width; ++x) f.values.push_back(kit.pixel(x, y));
        for (const ColorTriple& c : table.colors) f.table.push_back({c.red, c.green, c.blue});
        // Hundredths of a second become milliseconds: 7 gives 70.
        f.delayMs = pwGifDelay(reader, k) * 10u;
        gif.frames.push_back(std::move(f));
    }
    pwGifClose(reader);
    return gif;
}

std::vector<uint8_t> kitWriteGif(const std::vector<KitGifPicture>& frames, uint16_t width, uint16_t height) {
    pwtest::FlicKit kit{width, height};
    const std::string path = kit.env.folder.file("kit-written.gif");
    PwGifWriter* gif = nullptr;
    if (pwGifBegin(path.c_str(), width, height, &gif) != PW_OK) return {};
    bool ok = true;
    for (const KitGifPicture& p : frames) {
        // Values are row by row and must number at least width * height.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) kit.pixel(x, y) = p.values[size_t(y) * width + size_t(x)];
        PwColorTable table{0, uint16_t(p.palette.size()), {}};
        for (size_t i = 0; i < p.palette.size(); ++i)
            table.colors[i] = {p.palette[i][0], p.palette[i][1], p.palette[i][2]};
        // After one failure, the short circuit skips later pwGifFrame calls.
        ok = ok && pwGifFrame(gif, &table, p.delay) == PW_OK;
    }
    // Runs even after a failed frame; either failure returns an empty vector.
    if (pwGifEnd(gif, ok) != PW_OK || !ok) return {};
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace coretest
