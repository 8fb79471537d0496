// SPDX-License-Identifier: MIT
// ffmpeg as the reference decoder of real flic files, and a small walker over a flic's
// chunk framing that tells the tests what each frame holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pwtest::flic {

// One decoded frame: width x height indices, top row first, and 256 colours.
struct ReferenceFrame {
    std::vector<uint8_t> indices;
    uint32_t palette[256];  // 0xRRGGBB
};

// False when ffmpeg is not on this machine.
bool haveFfmpeg();
// What ffmpeg writes of a file's frames as raw video of this pixel format, every frame as
// the file has it (none dropped or repeated for a frame rate).
std::vector<uint8_t> ffmpegRawVideo(const std::string& path, const std::string& pixelFormat);
// Every frame that ffmpeg decodes from the file. ffmpeg gives up on a frame whose chunk
// claims bytes past the end of the file; such a file is decoded from a copy padded with
// zeros to the end its chunks claim (the bytes no sub-chunk reads).
std::vector<ReferenceFrame> ffmpegFrames(const std::string& path, int width, int height,
                                         const std::string& scratchFolder);

// The sub-chunk types of each frame-level chunk, in file order; prefix chunks are left out.
struct FrameLayout {
    std::vector<uint16_t> subChunkTypes;
};
std::vector<FrameLayout> frameLayouts(const std::vector<uint8_t>& bytes);
// Where the file's last frame-level chunk claims to end.
uint64_t claimedEnd(const std::vector<uint8_t>& bytes);

std::vector<uint8_t> readFile(const std::string& path);

}  // namespace pwtest::flic
