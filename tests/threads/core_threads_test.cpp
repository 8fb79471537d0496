// SPDX-License-Identifier: MIT
// Eight threads at once over every corpus file, each decoding and encoding with objects
// of its own, must give what one thread gives. Built into the suite and, by scripts/tsan,
// under ThreadSanitizer with the core alone, where any shared state shows as a race.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <pixelwren/pixelwren.h>

namespace {

std::filesystem::path corpusDir() {
    const char* dir = std::getenv("PW_CORPUS_DIR");
    return dir ? dir : PW_CORPUS_DIR;
}

std::vector<std::filesystem::path> corpusFiles() {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpusDir(), error))
        if (entry.is_regular_file() && entry.path().extension() != ".md") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// FNV-1a over everything a job produced: enough to tell two results apart.
struct Digest {
    uint64_t value = 1469598103934665603ull;
    void add(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
    }
    void add(int64_t number) { add(&number, sizeof number); }
    void add(const char* text) { add(text, std::char_traits<char>::length(text)); }
};

void digestImage(Digest& digest, pw_image* image) {
    const size_t row = pw_image_width(image) * (pw_image_kind(image) == PW_PIXELS_RGB ? 3 : 1);
    for (uint32_t y = 0; y < pw_image_height(image); ++y)
        digest.add(pw_image_const_pixels(image) + y * pw_image_stride(image), row);
    uint32_t count = 0;
    const pw_color* colors = pw_image_palette(image, &count);
    digest.add(colors, count * sizeof *colors);
}

// Writes the frame in every format to memory; what each writer gave goes in the digest.
void digestEncodings(Digest& digest, const pw_image* image) {
    for (pw_format format : {PW_FORMAT_BMP, PW_FORMAT_PCX, PW_FORMAT_PNG, PW_FORMAT_GIF, PW_FORMAT_FLC}) {
        pw_writer* writer = nullptr;
        if (pw_writer_create(&writer, format) != PW_OK) {
            digest.add(-1000 - format);
            continue;
        }
        pw_writer_set_memory(writer);
        pw_result result = pw_writer_add(writer, image, 100);
        if (result == PW_OK) result = pw_writer_finish(writer);
        digest.add(result);
        const void* data = nullptr;
        size_t size = 0;
        if (result == PW_OK && pw_writer_memory(writer, &data, &size) == PW_OK) digest.add(data, size);
        digest.add(pw_writer_error(writer));
        pw_writer_free(writer);
    }
}

// The frames a job decodes of each file: all of them, unless PW_THREAD_TEST_FRAMES
// says fewer (scripts/tsan does, since a race shows in the first frames as well as in
// the 384th, and ThreadSanitizer makes every frame cost many times as much).
uint32_t framesToDecode() {
    const char* most = std::getenv("PW_THREAD_TEST_FRAMES");
    return most && std::atoi(most) > 0 ? static_cast<uint32_t>(std::atoi(most)) : UINT32_MAX;
}

// Decodes the file's frames from memory, and encodes the first in every format.
uint64_t runJob(const std::vector<uint8_t>& bytes, uint32_t mostFrames) {
    Digest digest;
    pw_reader* reader = nullptr;
    if (pw_reader_create(&reader) != PW_OK) return 0;
    pw_reader_set_memory(reader, bytes.data(), bytes.size());
    pw_info info{};
    digest.add(pw_reader_info(reader, &info));
    for (uint32_t frame = 0; frame < mostFrames; ++frame) {
        pw_image* image = nullptr;
        uint32_t delay = 0;
        const pw_result result = pw_reader_next(reader, &image, &delay);
        digest.add(result);
        digest.add(delay);
        if (image) {
            digestImage(digest, image);
            if (frame == 0) digestEncodings(digest, image);
            pw_image_free(image);
        }
        if (result != PW_OK) break;
    }
    digest.add(pw_reader_error(reader));
    pw_reader_free(reader);
    return digest.value;
}

TEST(CoreThreads, EightThreadsOnEveryCorpusFileGiveWhatOneThreadGives) {
    const std::vector<std::filesystem::path> files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << corpusDir();
    std::vector<std::vector<uint8_t>> inputs;
    for (const auto& file : files) inputs.push_back(readBytes(file));

    const uint32_t mostFrames = framesToDecode();
    std::vector<uint64_t> alone(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) alone[i] = runJob(inputs[i], mostFrames);

    // Each thread takes the next job; two passes, so that every file meets others.
    std::vector<uint64_t> together(inputs.size() * 2);
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (size_t job; (job = next.fetch_add(1)) < together.size();)
                together[job] = runJob(inputs[job % inputs.size()], mostFrames);
        });
    for (std::thread& thread : threads) thread.join();

    for (size_t job = 0; job < together.size(); ++job)
        EXPECT_EQ(together[job], alone[job % inputs.size()]) << files[job % inputs.size()];
}

}  // namespace
