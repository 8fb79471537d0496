#include "workloads.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace pwbench {

namespace {

// splitmix64: the same numbers on every machine and library, unlike the standard
// distributions.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

private:
    uint64_t state_;
};

uint8_t clampByte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// A shading value 0..255 at each pixel: a few broad waves, plus grain.
std::vector<int> shading(Random& random, int width, int height) {
    std::vector<int> field(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double v = 128 + 60 * std::sin(x * 0.011 + y * 0.004) + 45 * std::cos(y * 0.017 - x * 0.006) +
                       25 * std::sin((x + y) * 0.045);
            field[static_cast<size_t>(y) * width + x] = static_cast<int>(v) + random.below(25) - 12;
        }
    return field;
}

void putLe16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void putLe32(std::string& out, uint32_t v) {
    putLe16(out, v & 0xFFFF);
    putLe16(out, v >> 16);
}

void save(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

void makeFolder(const std::string& folder) {
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot make " + folder);
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

Picture photoPicture() { return photoPicture(kWidth, kHeight); }

Picture photoPicture(int width, int height) {
    Random random(20240917);
    Picture p;
    p.width = width;
    p.height = height;
    // Neighbouring indices hold neighbouring colours, as an image's optimised palette
    // would; red alone keeps all 256 distinct.
    for (int i = 0; i < 256; ++i)
        p.palette[i] = {static_cast<uint8_t>(i), clampByte(i * 3 / 4 + 30 + random.below(21) - 10),
                        clampByte(220 - i * 2 / 3 + random.below(31) - 15)};
    std::vector<int> field = shading(random, width, height);
    p.pixels.resize(field.size());
    for (size_t i = 0; i < field.size(); ++i) p.pixels[i] = clampByte(field[i]);
    for (int i = 0; i < 256; ++i) p.pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    return p;
}

Picture flatPicture() { return flatPicture(kWidth, kHeight); }

// Larger pictures get more shapes and larger ones, so that they look alike at any size.
Picture flatPicture(int width, int height) {
    Random random(19950401);
    Picture p;
    p.width = width;
    p.height = height;
    for (int i = 0; i < 200; ++i)
        p.palette[i] = {static_cast<uint8_t>(random.below(256)), static_cast<uint8_t>(random.below(256)),
                        static_cast<uint8_t>(i)};
    p.pixels.assign(static_cast<size_t>(width) * height, 0);
    auto fill = [&p, width, height](int x0, int y0, int w, int h, uint8_t color) {
        for (int y = std::max(y0, 0); y < std::min(y0 + h, height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x0 + w, width); ++x)
                p.pixels[static_cast<size_t>(y) * width + x] = color;
    };
    const double area = static_cast<double>(width) * height / (kWidth * kHeight);
    const double scale = std::sqrt(area);
    const int shapes = static_cast<int>(400 * area);
    for (int k = 0; k < shapes; ++k)
        fill(random.below(width) - static_cast<int>(100 * scale), random.below(height) - static_cast<int>(50 * scale),
             static_cast<int>(30 * scale) + random.below(static_cast<int>(300 * scale)),
             static_cast<int>(10 * scale) + random.below(static_cast<int>(190 * scale)), static_cast<uint8_t>(k % 200));
    // A band along the bottom with every colour, so that all 200 are in use.
    for (int c = 0; c < 200; ++c) fill(c * 5, height - 8, 5, 8, static_cast<uint8_t>(c));
    return p;
}

Picture fourBitPicture() {
    Picture p = photoPicture();
    for (uint8_t& v : p.pixels) v = static_cast<uint8_t>(v >> 4);
    for (int i = 0; i < 16; ++i) p.palette[i] = p.palette[i * 16 + 8];
    p.colors = 16;
    return p;
}

Picture oneBitPicture() {
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    Picture p = photoPicture();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t& v = p.pixels[static_cast<size_t>(y) * kWidth + x];
            v = v > kBayer[y & 3][x & 3] * 16 + 8 ? 1 : 0;
        }
    p.palette[0] = {0, 0, 0};
    p.palette[1] = {255, 255, 255};
    p.colors = 2;
    return p;
}

void writeBmp(const std::string& path, const Picture& picture, int bitsPerPixel) {
    const uint32_t rowBytes = (static_cast<uint32_t>(picture.width) * bitsPerPixel + 7) / 8;
    const uint32_t padded = (rowBytes + 3) & ~3u;
    const uint32_t tableBytes = static_cast<uint32_t>(picture.colors) * 4;
    const uint32_t dataOffset = 54 + tableBytes;
    std::string out;
    out += "BM";
    putLe32(out, dataOffset + padded * static_cast<uint32_t>(picture.height));
    putLe32(out, 0);
    putLe32(out, dataOffset);
    putLe32(out, 40);
    putLe32(out, static_cast<uint32_t>(picture.width));
    putLe32(out, static_cast<uint32_t>(picture.height));
    putLe16(out, 1);
    putLe16(out, static_cast<uint32_t>(bitsPerPixel));
    putLe32(out, 0);
    putLe32(out, padded * static_cast<uint32_t>(picture.height));
    putLe32(out, 2835);
    putLe32(out, 2835);
    putLe32(out, static_cast<uint32_t>(picture.colors));
    putLe32(out, 0);
    for (int i = 0; i < picture.colors; ++i) {
        out += static_cast<char>(picture.palette[i].blue);
        out += static_cast<char>(picture.palette[i].green);
        out += static_cast<char>(picture.palette[i].red);
        out += '\0';
    }
    const int perByte = 8 / bitsPerPixel;
    for (int y = picture.height - 1; y >= 0; --y) {
        const uint8_t* row = picture.pixels.data() + static_cast<size_t>(y) * picture.width;
        std::string line(padded, '\0');
        for (int x = 0; x < picture.width; ++x) {
            int shift = (perByte - 1 - x % perByte) * bitsPerPixel;
            line[static_cast<size_t>(x / perByte)] =
                static_cast<char>(static_cast<uint8_t>(line[static_cast<size_t>(x / perByte)]) | (row[x] << shift));
        }
        out += line;
    }
    save(path, out);
}

void writePcx(const std::string& path, const Picture& picture) {
    const uint32_t bytesPerLine = (static_cast<uint32_t>(picture.width) + 1) & ~1u;
    std::string out;
    out += '\x0A';  // manufacturer
    out += '\x05';  // version 5: the palette block follows the pixels
    out += '\x01';  // run-length encoded
    out += '\x08';  // bits per pixel
    putLe16(out, 0);
    putLe16(out, 0);
    putLe16(out, static_cast<uint32_t>(picture.width - 1));
    putLe16(out, static_cast<uint32_t>(picture.height - 1));
    putLe16(out, 72);
    putLe16(out, 72);
    out.append(48, '\0');  // the 16-colour palette, unused at 8 bits
    out += '\0';
    out += '\x01';  // planes
    putLe16(out, bytesPerLine);
    putLe16(out, 1);  // colour palette
    out.append(58, '\0');
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* row = picture.pixels.data() + static_cast<size_t>(y) * picture.width;
        auto at = [&](uint32_t x) -> uint8_t { return x < static_cast<uint32_t>(picture.width) ? row[x] : 0; };
        for (uint32_t x = 0; x < bytesPerLine;) {
            uint8_t v = at(x);
            uint32_t run = 1;
            while (x + run < bytesPerLine && run < 63 && at(x + run) == v) ++run;
            if (run > 1 || v >= 0xC0) out += static_cast<char>(0xC0 | run);
            out += static_cast<char>(v);
            x += run;
        }
    }
    out += '\x0C';
    for (const ColorTriple& c : picture.palette) {
        out += static_cast<char>(c.red);
        out += static_cast<char>(c.green);
        out += static_cast<char>(c.blue);
    }
    save(path, out);
}

Workloads writeWorkloads(const std::string& folder) {
    makeFolder(folder);
    Workloads w;
    w.folder = folder;
    w.bmp8Photo = folder + "/photo8.bmp";
    w.bmp8Flat = folder + "/flat8.bmp";
    w.bmp4 = folder + "/photo4.bmp";
    w.bmp1 = folder + "/photo1.bmp";
    w.pcxPhoto = folder + "/photo.pcx";
    w.pcxFlat = folder + "/flat.pcx";
    w.scratch = folder + "/out";
    makeFolder(w.scratch);
    const Picture photo = photoPicture();
    Picture flat = flatPicture();
    writeBmp(w.bmp8Photo, photo, 8);
    writeBmp(w.bmp8Flat, flat, 8);
    writeBmp(w.bmp4, fourBitPicture(), 4);
    writeBmp(w.bmp1, oneBitPicture(), 1);
    writePcx(w.pcxPhoto, photo);
    writePcx(w.pcxFlat, flat);
    w.aFli = corpusFlic("a.fli");
    w.flc2422 = corpusFlic("2422.flc");
    return w;
}

std::string corpusFlic(const std::string& name) {
    const char* env = std::getenv("PW_CORPUS_DIR");
    std::string path = std::string(env && *env ? env : PW_CORPUS_DIR) + "/flic/" + name;
    return exists(path) ? path : std::string();
}

}  // namespace pwbench
