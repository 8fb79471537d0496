// SPDX-License-Identifier: MIT
#include "gif_reference.h"

#include <gif_lib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "flic_reference.h"
#include "headless_env.h"

namespace pwtest {

namespace {

// Writes "ok W H N LOOP", then per frame "DURATION" and the RGB bytes; "no" when Pillow
// refuses the file.
constexpr const char* kScript = R"(
import sys
from PIL import Image, ImageSequence
name, out = sys.argv[1], sys.argv[2]
with open(out, 'wb') as o:
    try:
        im = Image.open(name)
        frames = [(f.info.get('duration', 0), f.convert('RGB').tobytes()) for f in ImageSequence.Iterator(im)]
        o.write(b'ok %d %d %d %d\n' % (im.size[0], im.size[1], len(frames), im.info.get('loop', -1)))
        for duration, data in frames:
            o.write(b'%d\n' % duration)
            o.write(data)
    except Exception:
        o.write(b'no\n')
)";

void readFrames(std::ifstream& in, PillowGif& gif, int count) {
    const size_t bytes = size_t(gif.width) * size_t(gif.height) * 3;
    for (int f = 0; f < count; ++f) {
        int duration = 0;
        in >> duration;
        // Takes exactly one character: skipping whitespace in general would also eat leading pixel
        // bytes that happen to equal a space or a newline.
        in.get();  // the newline
        Rgb rgb(bytes);
        in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(bytes));
        // Checked before either list grows, so durations and frames keep the same length.
        if (!in) return;
        gif.durations.push_back(duration);
        gif.frames.push_back(std::move(rgb));
    }
    gif.ok = true;
}

// The repeat count of a NETSCAPE2.0 extension, or -1 when the blocks are not one.
int loopCount(const ExtensionBlock* blocks, int count, int at) {
    // The order of these tests matters: the block after this one is looked at only once at + 1 is
    // known to be below count.
    if (blocks[at].Function != APPLICATION_EXT_FUNC_CODE || blocks[at].ByteCount != 11 ||
        std::memcmp(blocks[at].Bytes, "NETSCAPE2.0", 11) != 0 || at + 1 >= count ||
        blocks[at + 1].ByteCount != 3 || blocks[at + 1].Bytes[0] != 1)
        return -1;
    // Low byte first: the data bytes 1, 5, 0 give 5, and 1, 0, 1 give 256.
    return blocks[at + 1].Bytes[1] | blocks[at + 1].Bytes[2] << 8;
}

}  // namespace

// Has a child Python decode the file into a scratch file, then parses that. If Python fails, the
// script answers "no" or the first line does not parse, the result goes back with ok still false.
PillowGif pillowGif(const std::string& path) {
    PillowGif gif;
    TempFolder scratch;
    const std::string script = scratch.file("gif.py"), out = scratch.file("out");
    // The temporary stream closes at the end of this statement, so the whole script is on disk
    // before Python starts.
    std::ofstream(script) << kScript;
    const std::string input = std::filesystem::absolute(path).string();
    const std::string cmd = "/usr/bin/python3 '" + script + "' '" + input + "' '" + out + "'";
    if (std::system(cmd.c_str()) != 0) return gif;
    std::ifstream in(out, std::ios::binary);
    std::string word;
    int count = 0;
    if (!(in >> word) || word != "ok" || !(in >> gif.width >> gif.height >> count >> gif.loop)) return gif;
    in.get();
    readFrames(in, gif, count);
    return gif;
}

std::vector<Rgb> ffmpegGifFrames(const std::string& path, int width, int height) {
    const std::vector<uint8_t> raw = flic::ffmpegRawVideo(path, "rgb24");
    const size_t bytes = size_t(width) * size_t(height) * 3;
    std::vector<Rgb> frames;
    // The test for bytes > 0 keeps an empty frame size from looping forever. A tail shorter than a
    // frame is dropped: with 2 x 2 frames of 12 bytes, 30 bytes give two frames.
    for (size_t at = 0; bytes > 0 && at + bytes <= raw.size(); at += bytes)
        frames.emplace_back(raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + bytes));
    return frames;
}

GifLayout gifLayout(const std::string& path) {
    GifLayout layout;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return layout;
    // When reading fails the layout stays empty with ok false, but the handle is still closed
    // below.
    if (DGifSlurp(gif) == GIF_OK) {
        layout.ok = true;
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            GraphicsControlBlock control{};
            // Remembered apart from the delay, so that an image without the extension (-1) differs
            // from one with a delay of 0.
            const bool controlled = DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK;
            layout.images.push_back({image.ImageDesc.Left, image.ImageDesc.Top, image.ImageDesc.Width,
                                     image.ImageDesc.Height, image.ImageDesc.ColorMap != nullptr,
                                     controlled ? control.DelayTime : -1, control.TransparentColor});
            // One repeat count of 0 on any image is enough, and later blocks cannot clear the
            // flag; -1 and finite counts leave it as it is.
            for (int b = 0; b < image.ExtensionBlockCount; ++b)
                layout.loopsForever |= loopCount(image.ExtensionBlocks, image.ExtensionBlockCount, b) == 0;
        }
    }
    DGifCloseFile(gif, &error);
    return layout;
}

}  // namespace pwtest
