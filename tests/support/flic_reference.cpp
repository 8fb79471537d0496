// SPDX-License-Identifier: MIT
#include "flic_reference.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "flic_writer.h"

namespace pwtest::flic {

namespace {

// Gives the tests a second opinion on a flic: the frames as ffmpeg decodes them, and the chunk
// layout as read straight from the bytes. Both walks start after the 128-byte header and step by
// the size each chunk claims. The little-endian readers do no bounds check, so the callers test
// the range first.
uint32_t le32(const std::vector<uint8_t>& b, uint64_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t le16(const std::vector<uint8_t>& b, uint64_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

std::vector<uint8_t> ffmpegRawVideo(const std::string& path, const std::string& pixelFormat) {
    // Passthrough keeps ffmpeg from repeating or dropping frames to hold a steady rate. Only the
    // path is quoted, so pixelFormat must be a plain word.
    std::string command = "ffmpeg -nostdin -v error -i " + shellQuoted(path) +
                          " -fps_mode passthrough -f rawvideo -pix_fmt " + pixelFormat + " - 2>/dev/null";
    std::vector<uint8_t> out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    uint8_t block[65536];
    size_t n;
    while ((n = fread(block, 1, sizeof block, pipe)) > 0) out.insert(out.end(), block, block + n);
    pclose(pipe);
    return out;
}

bool haveFfmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The result can lie past the real end: a 150-byte file whose chunk at 128 claims 40 bytes gives
// 168.
uint64_t claimedEnd(const std::vector<uint8_t>& bytes) {
    uint64_t at = 128;
    while (at + 4 <= bytes.size()) {
        uint32_t size = le32(bytes, at);
        // A size of 0 would keep the walk in place for ever.
        if (size == 0) break;
        at += size;
    }
    return at;
}

std::vector<FrameLayout> frameLayouts(const std::vector<uint8_t>& bytes) {
    std::vector<FrameLayout> frames;
    uint64_t at = 128;
    while (at + 16 <= bytes.size()) {
        uint32_t size = le32(bytes, at);
        if (size < 6) break;
        // Prefix chunks are stepped over, but any other type counts as a frame.
        if (le16(bytes, at + 4) != kPrefixType) {
            FrameLayout layout;
            uint16_t count = le16(bytes, at + 6);
            uint64_t sub = at + 16;
            for (uint16_t i = 0; i < count && sub + 6 <= bytes.size(); ++i) {
                layout.subChunkTypes.push_back(le16(bytes, sub + 4));
                sub += le32(bytes, sub);
            }
            frames.push_back(layout);
        }
        at += size;
    }
    return frames;
}

std::vector<ReferenceFrame> ffmpegFrames(const std::string& path, int width, int height,
                                         const std::string& scratchFolder) {
    std::vector<uint8_t> bytes = readFile(path);
    std::string source = path;
    uint64_t end = claimedEnd(bytes);
    // A file that is up to 4095 bytes short of its claimed end is decoded from a copy filled up
    // with zeros; the file at path stays as it is.
    if (end > bytes.size() && end - bytes.size() < 4096) {
        bytes.resize(end, 0);
        source = scratchFolder + "/padded.fli";
        save(source, bytes);
    }
    std::vector<uint8_t> raw = ffmpegRawVideo(source, "pal8");
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Each pal8 frame is the indices followed by 256 colours of 4 bytes, so 320 x 200 takes 64000
    // + 1024 = 65024 bytes. A wrong width or height would shift every later frame.
    const size_t frameSize = pixels + 1024;
    std::vector<ReferenceFrame> frames;
    // An incomplete frame at the end is dropped, and a failed run gives no frames.
    for (size_t at = 0; at + frameSize <= raw.size(); at += frameSize) {
        ReferenceFrame f;
        f.indices.assign(raw.begin() + at, raw.begin() + at + pixels);
        // Blue, green, red, alpha a colour.
        for (int i = 0; i < 256; ++i) {
            const uint8_t* e = raw.data() + at + pixels + 4 * i;
            f.palette[i] = (uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[0];
        }
        frames.push_back(std::move(f));
    }
    return frames;
}

}  // namespace pwtest::flic
