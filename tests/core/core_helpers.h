// SPDX-License-Identifier: MIT
// What the core's tests share: owners for the core's objects, whole-file decoding
// through the C interface, and the corpus files of each kind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <pixelwren/pixelwren.h>

// Found by argument lookup for the C type, which lives in no namespace.
inline bool operator==(const pw_color& a, const pw_color& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

namespace coretest {

struct ImageFree {
    void operator()(pw_image* image) const { pw_image_free(image); }
};
struct ReaderFree {
    void operator()(pw_reader* reader) const { pw_reader_free(reader); }
};
struct WriterFree {
    void operator()(pw_writer* writer) const { pw_writer_free(writer); }
};
using Image = std::unique_ptr<pw_image, ImageFree>;
using Reader = std::unique_ptr<pw_reader, ReaderFree>;
using Writer = std::unique_ptr<pw_writer, WriterFree>;

inline std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline Reader newReader() {
    pw_reader* reader = nullptr;
    EXPECT_EQ(pw_reader_create(&reader), PW_OK);
    return Reader(reader);
}

inline Reader readerOverMemory(const std::vector<uint8_t>& bytes) {
    Reader reader = newReader();
    EXPECT_EQ(pw_reader_set_memory(reader.get(), bytes.data(), bytes.size()), PW_OK);
    return reader;
}

inline Reader readerOverPath(const std::string& path) {
    Reader reader = newReader();
    EXPECT_EQ(pw_reader_set_path(reader.get(), path.c_str()), PW_OK);
    return reader;
}

// One decoded frame: its pixels row after row without padding, palette, delay.
struct Frame {
    pw_pixels kind = PW_PIXELS_INDEXED;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<pw_color> palette;
    uint32_t delayMs = 0;
};

inline bool operator==(const Frame& a, const Frame& b) {
    return a.kind == b.kind && a.width == b.width && a.height == b.height && a.pixels == b.pixels &&
           a.palette == b.palette && a.delayMs == b.delayMs;
}

inline Frame frameOf(const pw_image* image, uint32_t delayMs) {
    Frame frame;
    frame.kind = pw_image_kind(image);
    frame.width = pw_image_width(image);
    frame.height = pw_image_height(image);
    const size_t row = frame.width * (frame.kind == PW_PIXELS_RGB ? 3 : 1);
    for (uint32_t y = 0; y < frame.height; ++y) {
        const uint8_t* p = pw_image_const_pixels(image) + y * pw_image_stride(image);
        frame.pixels.insert(frame.pixels.end(), p, p + row);
    }
    uint32_t count = 0;
    const pw_color* colors = pw_image_palette(image, &count);
    frame.palette.assign(colors, colors + count);
    frame.delayMs = delayMs;
    return frame;
}

// Every frame the reader gives, until PW_END or a failure (whose result goes to *last).
inline std::vector<Frame> decodeAll(pw_reader* reader, pw_result* last = nullptr) {
    std::vector<Frame> frames;
    for (;;) {
        pw_image* image = nullptr;
        uint32_t delay = 0;
        const pw_result result = pw_reader_next(reader, &image, &delay);
        Image owner(image);
        if (result != PW_OK) {
            if (last) *last = result;
            return frames;
        }
        frames.push_back(frameOf(image, delay));
    }
}

// The corpus files, or an empty list (the tests then say so and skip).
inline std::filesystem::path corpusDir() {
    const char* dir = std::getenv("PW_CORPUS_DIR");
    return dir ? dir : PW_CORPUS_DIR;
}

inline std::vector<std::filesystem::path> corpusFiles() {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpusDir(), error))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace coretest
