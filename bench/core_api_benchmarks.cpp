// SPDX-License-Identifier: MIT
// The core through its C interface alone, on the kit's workloads, so that each row can
// stand beside the kit's row for the same file: pw/decode (the file's bytes read
// beforehand) and pw/decode-path (the reader opens the path, so the I/O is in the time),
// pw/encode to memory, pw/quantize, and pw/threads (files at once on their own threads).
// A row whose reader or writer fails is skipped with the core's reason, never timed.
// Flic rows are one whole pass over the file with a "frames" counter, as the kit's are.
#include <benchmark/benchmark.h>
#include <pixelwren/pixelwren.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core_api_files.h"
#include "plain_save.h"

namespace pwbench {

namespace {

using Bytes = std::vector<uint8_t>;

struct FreeReader {
    void operator()(pw_reader* reader) const { pw_reader_free(reader); }
};
struct FreeWriter {
    void operator()(pw_writer* writer) const { pw_writer_free(writer); }
};
struct FreeImage {
    void operator()(pw_image* image) const { pw_image_free(image); }
};
using Reader = std::unique_ptr<pw_reader, FreeReader>;
using Writer = std::unique_ptr<pw_writer, FreeWriter>;
using Image = std::unique_ptr<pw_image, FreeImage>;

// The reader's own reason when it gave one, else the result's name.
std::string readerError(const pw_reader* reader, pw_result result) {
    const char* reason = reader ? pw_reader_error(reader) : "";
    return reason && *reason ? reason : pw_strerror(result);
}

std::string writerError(const pw_writer* writer, pw_result result) {
    const char* reason = writer ? pw_writer_error(writer) : "";
    return reason && *reason ? reason : pw_strerror(result);
}

// Where a reader takes its file from: the bytes in memory, or the path when one is given.
struct Input {
    const Bytes* memory = nullptr;
    const char* path = nullptr;
};

// A reader on the input with its header read; null, with the reason in error, if not.
Reader openReader(const Input& input, std::string& error) {
    pw_reader* raw = nullptr;
    pw_result result = pw_reader_create(&raw);
    Reader reader(raw);
    if (result == PW_OK)
        result = input.path ? pw_reader_set_path(raw, input.path)
                            : pw_reader_set_memory(raw, input.memory->data(), input.memory->size());
    pw_info info{};
    if (result == PW_OK) result = pw_reader_info(raw, &info);
    if (result != PW_OK) {
        error = readerError(raw, result);
        return nullptr;
    }
    return reader;
}

// Every frame left in the reader, each into image (made by the first frame when null,
// refilled after, as a player refills its one buffer): the frames decoded, or -1 with
// the reason in error.
int decodeInto(pw_reader* reader, Image& image, std::string& error) {
    for (int frames = 0;; ++frames) {
        pw_image* into = image.get();
        const pw_result result = pw_reader_next(reader, &into, nullptr);
        if (!image) image.reset(into);
        if (result == PW_END && frames > 0) return frames;
        if (result != PW_OK) {
            error = result == PW_END ? "the file holds no frame" : readerError(reader, result);
            return -1;
        }
    }
}

// A file's frames, each an image of its own, and their delays: what the writers add.
struct Frames {
    std::vector<Image> images;
    std::vector<uint32_t> delays;
};

// Every frame of the file at path decoded beforehand; false, with the reason, if not.
bool decodeEach(const std::string& path, Frames& frames, std::string& error) {
    Reader reader = openReader(Input{nullptr, path.c_str()}, error);
    if (!reader) return false;
    for (;;) {
        pw_image* into = nullptr;
        uint32_t delay = 0;
        const pw_result result = pw_reader_next(reader.get(), &into, &delay);
        Image image(into);
        if (result == PW_END && !frames.images.empty()) return true;
        if (result != PW_OK) {
            error = result == PW_END ? "the file holds no frame" : readerError(reader.get(), result);
            return false;
        }
        frames.images.push_back(std::move(image));
        frames.delays.push_back(delay);
    }
}

// The frames written to memory as format: the file's size, or false with the reason.
bool encodeToMemory(pw_format format, const Frames& frames, size_t& size, std::string& error) {
    pw_writer* raw = nullptr;
    pw_result result = pw_writer_create(&raw, format);
    const Writer writer(raw);
    if (result == PW_OK) result = pw_writer_set_memory(raw);
    for (size_t k = 0; result == PW_OK && k < frames.images.size(); ++k)
        result = pw_writer_add(raw, frames.images[k].get(), frames.delays[k]);
    if (result == PW_OK) result = pw_writer_finish(raw);
    const void* data = nullptr;
    if (result == PW_OK) result = pw_writer_memory(raw, &data, &size);
    if (result != PW_OK) {
        error = writerError(raw, result);
        return false;
    }
    return true;
}

void skip(benchmark::State& state, const std::string& what, const std::string& reason) {
    state.SkipWithError((what + ": " + reason).c_str());
}

// One whole decode a round: a new reader over the file's bytes (or its path), every
// frame into the one image the first round made.
void decode(benchmark::State& state, CoreApiFile file, bool fromPath, bool flic) {
    const Bytes bytes = fromPath ? Bytes() : fileBytes(file.path);
    if (!fromPath && bytes.empty()) return skip(state, file.name, "cannot read " + file.path);
    const Input input{&bytes, fromPath ? file.path.c_str() : nullptr};
    Image image;
    std::string error;
    int frames = 0;
    for (auto _ : state) {
        const Reader reader = openReader(input, error);
        frames = reader ? decodeInto(reader.get(), image, error) : -1;
        if (frames < 0) {
            skip(state, file.name, error);
            break;
        }
    }
    if (flic && frames > 0) state.counters["frames"] = frames;
}

// The file decoded beforehand, its frames written to memory as format each round; the
// file's size goes beside the time (file_bytes).
void encode(benchmark::State& state, CoreApiFile file, pw_format format, bool flic) {
    Frames frames;
    std::string error;
    const std::string what = std::string(pw_format_name(format)) + " of " + file.name;
    if (!decodeEach(file.path, frames, error)) return skip(state, what, error);
    size_t size = 0;
    for (auto _ : state)
        if (!encodeToMemory(format, frames, size, error)) {
            skip(state, what, error);
            break;
        }
    state.counters["file_bytes"] = static_cast<double>(size);
    if (flic) state.counters["frames"] = static_cast<double>(frames.images.size());
}

// The true-colour picture into 256 colours without dithering, into the one indexed
// image the first round made.
void quantize(benchmark::State& state, CoreApiFile file) {
    Frames frames;
    std::string error;
    if (!decodeEach(file.path, frames, error)) return skip(state, file.name, error);
    const pw_image* rgb = frames.images.front().get();
    if (pw_image_kind(rgb) != PW_PIXELS_RGB) return skip(state, file.name, "the reader did not give true colour");
    const pw_quantize_options options{256, 0};
    Image indexed;
    for (auto _ : state) {
        pw_image* into = indexed.get();
        const pw_result result = pw_quantize(rgb, &options, &into);
        if (!indexed) indexed.reset(into);
        if (result != PW_OK) {
            skip(state, file.name, pw_strerror(result));
            break;
        }
        benchmark::ClobberMemory();
    }
}

// One thread's file: its own copy of the photo's bytes decoded, then written as PNG to
// memory, with objects of its own.
bool decodeAndWritePng(const Bytes& file, std::string& error) {
    const Reader reader = openReader(Input{&file, nullptr}, error);
    Frames picture;
    picture.images.emplace_back();
    picture.delays.push_back(0);
    if (!reader || decodeInto(reader.get(), picture.images.front(), error) < 0) return false;
    size_t size = 0;
    return encodeToMemory(PW_FORMAT_PNG, picture, size, error);
}

// count threads at once, each on its own file; the time given is the wall time of the
// round over count, the time per file, which falls as 1 / count while cores are free.
void threads(benchmark::State& state, std::string photo, int count) {
    const Bytes original = fileBytes(photo);
    if (original.empty()) return skip(state, "threads", "cannot read " + photo);
    const std::vector<Bytes> copies(static_cast<size_t>(count), original);
    std::vector<std::string> errors(copies.size());
    for (auto _ : state) {
        std::vector<char> done(copies.size(), 0);
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> workers;
        for (size_t t = 0; t < copies.size(); ++t)
            workers.emplace_back([&, t] { done[t] = decodeAndWritePng(copies[t], errors[t]); });
        for (std::thread& worker : workers) worker.join();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count() / count);
        const auto failed = std::find(done.begin(), done.end(), 0);
        if (failed != done.end()) {
            skip(state, "thread " + std::to_string(failed - done.begin()), errors[size_t(failed - done.begin())]);
            break;
        }
    }
    state.counters["files"] = count;
}

}  // namespace

void registerCoreApiBenchmarks(const CoreApiFiles& files) {
    for (const CoreApiFile& file : files.pictures) {
        benchmark::RegisterBenchmark(("pw/decode/" + file.name).c_str(), decode, file, false, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("pw/decode-path/" + file.name).c_str(), decode, file, true, false)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const CoreApiFile& flic : files.flics)
        benchmark::RegisterBenchmark(("pw/decode/" + flic.name).c_str(), decode, flic, false, true)
            ->Unit(benchmark::kMicrosecond);
    for (pw_format format : {PW_FORMAT_BMP, PW_FORMAT_PCX, PW_FORMAT_PNG})
        for (const CoreApiFile& file : files.pictures)
            benchmark::RegisterBenchmark(
                ("pw/encode/" + std::string(pw_format_name(format)) + "/" + file.name).c_str(), encode, file,
                format, false)
                ->Unit(benchmark::kMicrosecond);
    for (pw_format format : {PW_FORMAT_GIF, PW_FORMAT_FLC})
        for (const CoreApiFile& flic : files.flics)
            benchmark::RegisterBenchmark(
                ("pw/encode/" + std::string(pw_format_name(format)) + "/" + flic.name).c_str(), encode, flic,
                format, true)
                ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("pw/quantize/bmp24-photo", quantize, CoreApiFile{"bmp24-photo", files.trueColorBmp})
        ->Unit(benchmark::kMicrosecond);
    for (int count : {1, 2, 4, 8, 15})
        benchmark::RegisterBenchmark(("pw/threads/" + std::to_string(count)).c_str(), threads, files.photoBmp, count)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
}

}  // namespace pwbench
