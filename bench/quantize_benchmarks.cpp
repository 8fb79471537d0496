// SPDX-License-Identifier: MIT
// The true-colour quantizer into the window's 236 free entries, without dithering: the
// photo workload as RGB (its 256 colours, and at full colour) and the corpus's true-colour pictures (PPM files that
// quantize_inputs.py writes into the workload folder). Each row also reports the squared
// error of the fitted picture ("mse", per channel), for the PSNR beside the peers'.
// The rows quantize256/ and quantize256-dither/ fit the same pictures into 256 colours on
// one thread, against the peer's single-threaded quantizer, and report SSIM ("ssim") as
// well; quantize256-threads/ is the undithered fit on every core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/quantize/quantize.h"
#include "registry.h"

namespace pwbench {

namespace {

struct RgbFile {
    std::string name;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;  // rows of width * 3 bytes
};

RgbFile photoAsRgb() {
    const Picture photo = photoPicture();
    RgbFile rgb{"photo-rgb", uint32_t(photo.width), uint32_t(photo.height), {}};
    rgb.pixels.reserve(photo.pixels.size() * 3);
    for (uint8_t index : photo.pixels) {
        const ColorTriple& c = photo.palette[index];
        rgb.pixels.insert(rgb.pixels.end(), {c.red, c.green, c.blue});
    }
    return rgb;
}

// The photo at full colour: the same shading with a grain of its own on every channel, as
// a camera gives, so that it has far more colours than the refinement counts.
RgbFile photoAtFullColour() {
    RgbFile rgb = photoAsRgb();
    rgb.name = "photo-fullcolour";
    uint32_t seed = 19700101;
    for (uint8_t& v : rgb.pixels) {
        seed = seed * 1664525u + 1013904223u;
        v = uint8_t(std::clamp(int(v) + int((seed >> 24) % 13) - 6, 0, 255));
    }
    return rgb;
}

void writePpm(const std::string& path, const RgbFile& rgb) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << rgb.width << ' ' << rgb.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.pixels.data()), std::streamsize(rgb.pixels.size()));
}

// The binary PPM that Pillow and ImageMagick write: no comments, 255 as the maximum.
bool readPpm(const std::filesystem::path& path, RgbFile& rgb) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> rgb.width >> rgb.height >> maximum;
    in.get();
    if (!in || magic != "P6" || maximum != 255 || rgb.width == 0 || rgb.height == 0) return false;
    rgb.pixels.resize(size_t{rgb.width} * rgb.height * 3);
    in.read(reinterpret_cast<char*>(rgb.pixels.data()), std::streamsize(rgb.pixels.size()));
    rgb.name = path.stem().string();
    return bool(in);
}

std::vector<RgbFile> corpusPictures(const std::string& folder) {
    std::vector<std::filesystem::path> paths;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/truecolour", missing))
        if (entry.path().extension() == ".ppm") paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<RgbFile> pictures;
    for (const auto& path : paths)
        if (RgbFile rgb; readPpm(path, rgb)) pictures.push_back(std::move(rgb));
    return pictures;
}

double meanSquaredError(const RgbFile& rgb, const pwcore::Color* palette, const std::vector<uint8_t>& indices) {
    double sum = 0;
    for (size_t i = 0; i < indices.size(); ++i) {
        const pwcore::Color& c = palette[indices[i]];
        const uint8_t* p = rgb.pixels.data() + i * 3;
        const int r = p[0] - c.red, g = p[1] - c.green, b = p[2] - c.blue;
        sum += r * r + g * g + b * b;
    }
    return sum / (3.0 * double(indices.size()));
}

// SSIM as scikit-image computes it for uint8 RGB (channel_axis=2, data_range=255): 7x7
// uniform windows inside the picture, sample covariances, the mean over windows and
// channels.
double structuralSimilarity(const RgbFile& rgb, const pwcore::Color* palette, const std::vector<uint8_t>& indices) {
    constexpr uint32_t kSide = 7;
    constexpr double kN = kSide * kSide, c1 = 6.5025, c2 = 58.5225;
    if (rgb.width < kSide || rgb.height < kSide) return 0;
    double total = 0;
    for (int c = 0; c < 3; ++c)
        for (uint32_t y = 0; y + kSide <= rgb.height; ++y)
            for (uint32_t x = 0; x + kSide <= rgb.width; ++x) {
                double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
                for (uint32_t v = y; v < y + kSide; ++v)
                    for (uint32_t u = x; u < x + kSide; ++u) {
                        const size_t at = size_t{v} * rgb.width + u;
                        const double a = rgb.pixels[at * 3 + size_t(c)];
                        const pwcore::Color& e = palette[indices[at]];
                        const double b = c == 0 ? e.red : c == 1 ? e.green : e.blue;
                        sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
                    }
                const double ma = sa / kN, mb = sb / kN, k = kN / (kN - 1);
                const double va = (saa / kN - ma * ma) * k, vb = (sbb / kN - mb * mb) * k, cov = (sab / kN - ma * mb) * k;
                total += (2 * ma * mb + c1) * (2 * cov + c2) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
            }
    return total / (3.0 * double(rgb.width - kSide + 1) * double(rgb.height - kSide + 1));
}

struct Fit {
    uint16_t colors;
    bool dither;
    unsigned threads;
    bool ssim;
};

void quantize(benchmark::State& state, const RgbFile& rgb, Fit fit) {
    const pwcore::RgbPicture picture{rgb.pixels.data(), rgb.width, rgb.height, size_t{rgb.width} * 3};
    pwcore::Color palette[256];
    std::vector<uint8_t> indices(size_t{rgb.width} * rgb.height);
    for (auto _ : state) {
        uint16_t count =
            pwcore::quantizePicture(picture, fit.colors, fit.dither, palette, indices.data(), rgb.width, fit.threads);
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    state.counters["mse"] = meanSquaredError(rgb, palette, indices);
    if (fit.ssim) state.counters["ssim"] = structuralSimilarity(rgb, palette, indices);
}

}  // namespace

void registerQuantizeBenchmarks(const Workloads& workloads) {
    static std::vector<RgbFile> pictures;
    for (RgbFile rgb : {photoAsRgb(), photoAtFullColour()}) {
        writePpm(workloads.folder + "/" + rgb.name + ".ppm", rgb);
        pictures.push_back(std::move(rgb));
    }
    for (RgbFile& rgb : corpusPictures(workloads.folder)) pictures.push_back(std::move(rgb));
    const std::pair<const char*, Fit> fits[] = {{"quantize/", {236, false, 1, false}},
                                                {"quantize256/", {256, false, 1, true}},
                                                {"quantize256-dither/", {256, true, 1, true}},
                                                {"quantize256-threads/", {256, false, 0, false}}};
    for (const auto& [prefix, fit] : fits)
        for (const RgbFile& rgb : pictures)
            benchmark::RegisterBenchmark((prefix + rgb.name).c_str(), quantize, std::cref(rgb), fit)
                ->Unit(benchmark::kMicrosecond);
}

}  // namespace pwbench
