// SPDX-License-Identifier: MIT
// The PNG writer's two efforts on the pictures its sizes are judged by: the benchmark's
// BMP workloads and a few of the shared corpus's pictures, each decoded once beforehand
// and written to memory through the core's C interface (png/NAME/default and
// png/NAME/optimize, the latter as pwtool --optimize writes). file_bytes is the file's
// size; bench/peers.py measures Pillow and optipng on the same pictures.
#include <benchmark/benchmark.h>
#include <pixelwren/pixelwren.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core_api_files.h"

namespace pwbench {

namespace {

struct FreeReader {
    void operator()(pw_reader* reader) const { pw_reader_free(reader); }
};
struct FreeWriter {
    void operator()(pw_writer* writer) const { pw_writer_free(writer); }
};
struct FreeImage {
    void operator()(pw_image* image) const { pw_image_free(image); }
};
using Image = std::shared_ptr<pw_image>;

// The file's first picture, or null with the reason in error.
Image decodeFirst(const std::string& path, std::string& error) {
    pw_reader* made = nullptr;
    if (pw_reader_create(&made) != PW_OK) {
        error = "no memory for a reader";
        return nullptr;
    }
    std::unique_ptr<pw_reader, FreeReader> reader(made);
    pw_image* image = nullptr;
    if (pw_reader_set_path(made, path.c_str()) != PW_OK || pw_reader_next(made, &image, nullptr) != PW_OK) {
        error = path + ": " + pw_reader_error(made);
        return nullptr;
    }
    return Image(image, FreeImage{});
}

// One whole PNG file of the picture in memory; its size, or 0 with the reason in error.
size_t writePng(const pw_image* image, int effort, std::string& error) {
    pw_writer* made = nullptr;
    if (pw_writer_create(&made, PW_FORMAT_PNG) != PW_OK) {
        error = "no memory for a writer";
        return 0;
    }
    std::unique_ptr<pw_writer, FreeWriter> writer(made);
    const void* data = nullptr;
    size_t size = 0;
    if (pw_writer_set_effort(made, effort) != PW_OK || pw_writer_set_memory(made) != PW_OK ||
        pw_writer_add(made, image, 0) != PW_OK || pw_writer_finish(made) != PW_OK ||
        pw_writer_memory(made, &data, &size) != PW_OK) {
        error = pw_writer_error(made);
        return 0;
    }
    return size;
}

void writeAtEffort(benchmark::State& state, std::string path, int effort) {
    std::string error;
    const Image image = decodeFirst(path, error);
    if (!image) {
        state.SkipWithError(error.c_str());
        return;
    }
    size_t size = 0;
    for (auto _ : state) {
        size = writePng(image.get(), effort, error);
        if (size == 0) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.counters["file_bytes"] = static_cast<double>(size);
}

std::string corpusFile(const std::string& name) {
    const char* env = std::getenv("PW_CORPUS_DIR");
    return std::string(env && *env ? env : PW_CORPUS_DIR) + "/" + name;
}

}  // namespace

void registerPngSizeBenchmarks(const CoreApiFiles& files) {
    std::vector<CoreApiFile> pictures;
    for (const CoreApiFile& file : files.pictures)
        if (file.name.rfind("bmp", 0) == 0 && file.name != "bmp-rle8-photo") pictures.push_back(file);
    for (const char* name : {"bmp/g/pal1.bmp", "bmp/g/pal4.bmp", "bmp/g/pal8.bmp", "bmp/g/rgb24.bmp",
                             "bmp/misc/hopper.bmp", "bmp/misc/hopper_rle8.bmp", "pcx/odd_stride.pcx",
                             "pcx/pil184.pcx"}) {
        const std::string path = corpusFile(name);
        const std::string base = path.substr(path.rfind('/') + 1);
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            std::fclose(f);
            pictures.push_back({base.substr(0, base.rfind('.')), path});
        }
    }
    for (const CoreApiFile& file : pictures)
        for (const auto& [effort, label] : {std::pair{0, "default"}, std::pair{1, "optimize"}})
            benchmark::RegisterBenchmark(("png/" + file.name + "/" + label).c_str(), writeAtEffort, file.path, effort)
                ->Unit(benchmark::kMicrosecond);
}

}  // namespace pwbench
