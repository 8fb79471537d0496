// SPDX-License-Identifier: MIT
// The core through memory input: any bytes as a file of any format, its frames decoded
// (into the reader's own images and into lent RGB memory), the first written back in
// every format to memory and read again. Limits keep one input within the fuzzer's second.
#include <cstdint>
#include <vector>

#include <pixelwren/pixelwren.h>

namespace {

constexpr uint32_t kMostFrames = 40;

pw_reader* readerOver(const uint8_t* data, size_t size) {
    pw_reader* reader = nullptr;
    if (pw_reader_create(&reader) != PW_OK) return nullptr;
    pw_limits limits{};
    limits.max_pixels = 4u * 1024 * 1024;
    limits.max_memory = 64u * 1024 * 1024;
    pw_reader_set_limits(reader, &limits);
    pw_reader_set_memory(reader, data, size);
    return reader;
}

void writeAndReadBack(const pw_image* image) {
    for (pw_format format : {PW_FORMAT_BMP, PW_FORMAT_PCX, PW_FORMAT_PNG, PW_FORMAT_GIF, PW_FORMAT_FLC}) {
        pw_writer* writer = nullptr;
        if (pw_writer_create(&writer, format) != PW_OK) continue;
        const void* bytes = nullptr;
        size_t count = 0;
        if (pw_writer_set_memory(writer) == PW_OK && pw_writer_add(writer, image, 70) == PW_OK &&
            pw_writer_finish(writer) == PW_OK && pw_writer_memory(writer, &bytes, &count) == PW_OK) {
            pw_reader* again = readerOver(static_cast<const uint8_t*>(bytes), count);
            pw_image* back = nullptr;
            if (again) pw_reader_next(again, &back, nullptr);
            pw_image_free(back);
            pw_reader_free(again);
        }
        pw_writer_free(writer);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pw_reader* reader = readerOver(data, size);
    if (!reader) return 0;
    pw_info info{};
    if (pw_reader_info(reader, &info) == PW_OK) {
        for (uint32_t frame = 0; frame < kMostFrames; ++frame) {
            pw_image* image = nullptr;
            const pw_result result = pw_reader_next(reader, &image, nullptr);
            if (image && frame == 0) writeAndReadBack(image);
            pw_image_free(image);
            if (result != PW_OK) break;
        }
        // Again from the start, into pixel memory of the caller's own.
        if (pw_reader_rewind(reader) == PW_OK) {
            std::vector<uint8_t> pixels(size_t{info.width} * info.height * 3);
            pw_image* lent = nullptr;
            if (pw_image_wrap(&lent, PW_PIXELS_RGB, info.width, info.height, pixels.data(), size_t{info.width} * 3) ==
                PW_OK)
                pw_reader_next(reader, &lent, nullptr);
            pw_image_free(lent);
        }
    }
    pw_reader_free(reader);
    return 0;
}
