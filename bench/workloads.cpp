// SPDX-License-Identifier: MIT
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
    // Equal seeds give equal sequences, so each picture below makes its own generator with a fixed
    // seed and its draws do not depend on which pictures were made before it.
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        // The state only steps by a constant, wrapping at 64 bits; the multiply and shift steps
        // below mix a copy of it, so the output never feeds back into the state.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1, so below(25) - 12 lies in -12..12. n must be positive: zero would divide
    // by zero.
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

private:
    uint64_t state_;
};

uint8_t clampByte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// A shading value 0..255 at each pixel: a few broad waves, plus grain.
std::vector<int> shading(Random& random, int width, int height) {
    // One factor is widened to size_t first, so the product is not computed in int.
    std::vector<int> field(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The amplitudes add up to 130, so v lies within -2..258, and the grain widens that to
            // about -14..270. Callers therefore pass the values through clampByte before storing
            // them as bytes.
            double v = 128 + 60 * std::sin(x * 0.011 + y * 0.004) + 45 * std::cos(y * 0.017 - x * 0.006) +
                       25 * std::sin((x + y) * 0.045);
            field[static_cast<size_t>(y) * width + x] = static_cast<int>(v) + random.below(25) - 12;
        }
    return field;
}

// Low byte first, whatever the byte order of the machine; bits above the sixteenth are dropped.
void putLe16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
// The low half goes first, so 0x12345678 comes out as 78 56 34 12.
void putLe32(std::string& out, uint32_t v) {
    putLe16(out, v & 0xFFFF);
    putLe16(out, v >> 16);
}

void save(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One test covers opening and writing, since a stream that failed to open stays failed through
    // write.
    if (!out) throw std::runtime_error("cannot write " + path);
}

void makeFolder(const std::string& folder) {
    // A folder left from an earlier run is accepted. mkdir makes one level only, so the parent
    // must be there already.
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot make " + folder);
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

Picture photoPicture() { return photoPicture(kWidth, kHeight); }

// The picture needs at least 256 pixels, because the first 256 are overwritten with one of each
// index.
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
    // Drawn after the palette from the same generator: changing the number of palette draws would
    // change the grain of every pixel.
    std::vector<int> field = shading(random, width, height);
    p.pixels.resize(field.size());
    for (size_t i = 0; i < field.size(); ++i) p.pixels[i] = clampByte(field[i]);
    // The shading may miss some indices, above all at the extremes, so the first 256 pixels are
    // set to 0..255 in turn.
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
    // Blue holds the index itself, so the 200 entries differ even where red and green happen to
    // match. Entries 200 to 255 keep their initial value, and colors stays 256, so a file still
    // carries a full table.
    for (int i = 0; i < 200; ++i)
        p.palette[i] = {static_cast<uint8_t>(random.below(256)), static_cast<uint8_t>(random.below(256)),
                        static_cast<uint8_t>(i)};
    p.pixels.assign(static_cast<size_t>(width) * height, 0);
    // Clips the rectangle to the picture, which lets shapes start left of or above it and run past
    // the far edges. Later shapes cover earlier ones.
    auto fill = [&p, width, height](int x0, int y0, int w, int h, uint8_t color) {
        for (int y = std::max(y0, 0); y < std::min(y0 + h, height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x0 + w, width); ++x)
                p.pixels[static_cast<size_t>(y) * width + x] = color;
    };
    // At 1024 x 768 area and scale are 1: 400 shapes, 30 to 329 wide and 10 to 199 high. At 2048 x
    // 1536 area is 4 and scale 2: 1600 shapes, 60 to 659 wide.
    const double area = static_cast<double>(width) * height / (kWidth * kHeight);
    const double scale = std::sqrt(area);
    // Very small pictures get no shapes at all. When there is at least one, area is at least 1/400
    // and scale at least 0.05, so the bounds given to below() stay above zero.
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
    // Keeps the upper four bits, so 0..255 becomes 0..15 and each value fits the half byte that
    // writeBmp gives it.
    for (uint8_t& v : p.pixels) v = static_cast<uint8_t>(v >> 4);
    // Each new entry takes the colour from the middle of the 16 it replaces: 0 from 8, 1 from 24,
    // 15 from 248. Working upwards in place is sound because the source index is always above the
    // one written, so no source has been overwritten yet.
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
            // Ordered dithering: the thresholds run from 8 to 248 in steps of 16 over each 4 x 4
            // block. A value of 128 exceeds the eight thresholds up to 120, so half the block
            // turns white.
            v = v > kBayer[y & 3][x & 3] * 16 + 8 ? 1 : 0;
        }
    p.palette[0] = {0, 0, 0};
    p.palette[1] = {255, 255, 255};
    p.colors = 2;
    return p;
}

namespace {

// The file header and the 40-byte information header, then the colour table.
std::string bmpHeaders(const Picture& picture, int bitsPerPixel, uint32_t compression, uint32_t dataBytes) {
    // Four bytes an entry, and no table above 8 bits. The 24-bit writer relies on this, since the
    // Picture it passes has only its size filled in.
    const uint32_t tableBytes = static_cast<uint32_t>(bitsPerPixel <= 8 ? picture.colors : 0) * 4;
    // 14 bytes of file header and 40 of information header come before the table; with 256 colours
    // the pixels start at 54 + 1024 = 1078.
    const uint32_t dataOffset = 54 + tableBytes;
    std::string out;
    out += "BM";
    putLe32(out, dataOffset + dataBytes);
    putLe32(out, 0);
    putLe32(out, dataOffset);
    putLe32(out, 40);
    putLe32(out, static_cast<uint32_t>(picture.width));
    // A positive height means that rows are stored bottom-up, which is why the BMP writers loop
    // from the last row to the first.
    putLe32(out, static_cast<uint32_t>(picture.height));
    putLe16(out, 1);
    putLe16(out, static_cast<uint32_t>(bitsPerPixel));
    putLe32(out, compression);
    putLe32(out, dataBytes);
    // Pixels per metre across and down, about 72 to the inch.
    putLe32(out, 2835);
    putLe32(out, 2835);
    putLe32(out, tableBytes / 4);
    putLe32(out, 0);
    for (uint32_t i = 0; i < tableBytes / 4; ++i) {
        // Table entries are stored blue, green, red and a reserved zero byte.
        out += static_cast<char>(picture.palette[i].blue);
        out += static_cast<char>(picture.palette[i].green);
        out += static_cast<char>(picture.palette[i].red);
        out += '\0';
    }
    return out;
}

// One row as RLE8: runs of two or more equal pixels, the rest in absolute runs of 3 to
// 255 (padded to a whole word), or runs of one where fewer than 3 stand between runs.
void appendRle8Row(std::string& out, const uint8_t* row, int width) {
    int x = 0;
    // Length of the run starting at the given pixel, at least 1. It stops at the row's end and at
    // 255, the most a count byte holds.
    auto runAt = [&](int at) {
        int n = 1;
        while (at + n < width && n < 255 && row[at + n] == row[at]) ++n;
        return n;
    };
    while (x < width) {
        if (const int n = runAt(x); n >= 2) {
            out += static_cast<char>(n);
            out += static_cast<char>(row[x]);
            x += n;
            continue;
        }
        // The pixel at x starts no run, so it counts as the first literal; more are added until a
        // run of two or more begins.
        int literal = 1;
        while (x + literal < width && literal < 255 && runAt(x + literal) < 2) ++literal;
        // After a zero byte, 1 and 2 mean end of bitmap and a position jump, so absolute runs
        // cannot be that short. The row 5 5 5 7 8 9 9 becomes 03 05, 01 07, 01 08, 02 09, then 00
        // 00.
        if (literal < 3) {
            for (int k = 0; k < literal; ++k) {
                out += '\x01';
                out += static_cast<char>(row[x + k]);
            }
        } else {
            out += '\0';
            out += static_cast<char>(literal);
            out.append(reinterpret_cast<const char*>(row + x), static_cast<size_t>(literal));
            // The padding byte is not part of the count: 1 2 3 is written as 00 03 01 02 03 00.
            if (literal & 1) out += '\0';
        }
        x += literal;
    }
    out += '\0';
    out += '\0';  // end of line
}

}  // namespace

void writeBmpRle8(const std::string& path, const Picture& picture) {
    // The rows are encoded before the headers are made, because the headers hold the size of the
    // compressed data.
    std::string data;
    for (int y = picture.height - 1; y >= 0; --y)
        appendRle8Row(data, picture.pixels.data() + static_cast<size_t>(y) * picture.width, picture.width);
    data += '\0';
    data += '\x01';  // end of bitmap
    save(path, bmpHeaders(picture, 8, 1, static_cast<uint32_t>(data.size())) + data);
}

TrueColorPicture trueColorPhoto() {
    Random random(20261222);
    TrueColorPicture p;
    // Three shadings, one a channel, each with its own grain: colours all over the cube's
    // inside, as a photograph has them.
    const std::vector<int> red = shading(random, p.width, p.height), green = shading(random, p.width, p.height),
                           blue = shading(random, p.width, p.height);
    p.rgb.resize(red.size() * 3);
    for (size_t i = 0; i < red.size(); ++i) {
        p.rgb[3 * i] = clampByte(red[i]);
        // Green shares half of red's grain and blue runs against red: shadings of 200, 190 and 205
        // give the bytes 200, 195 and 50.
        p.rgb[3 * i + 1] = clampByte((green[i] + red[i]) / 2);
        p.rgb[3 * i + 2] = clampByte(255 - blue[i]);
    }
    return p;
}

void writeBmp24(const std::string& path, const TrueColorPicture& picture) {
    // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, stored as 16.
    const uint32_t padded = (static_cast<uint32_t>(picture.width) * 3 + 3) & ~3u;
    Picture sized;
    sized.width = picture.width;
    sized.height = picture.height;
    std::string out = bmpHeaders(sized, 24, 0, padded * static_cast<uint32_t>(picture.height));
    for (int y = picture.height - 1; y >= 0; --y) {
        std::string line(padded, '\0');
        const uint8_t* row = picture.rgb.data() + static_cast<size_t>(y) * picture.width * 3;
        for (int x = 0; x < picture.width; ++x) {
            // The picture holds red, green, blue; the file wants blue first.
            line[static_cast<size_t>(3 * x)] = static_cast<char>(row[3 * x + 2]);
            line[static_cast<size_t>(3 * x + 1)] = static_cast<char>(row[3 * x + 1]);
            line[static_cast<size_t>(3 * x + 2)] = static_cast<char>(row[3 * x]);
        }
        out += line;
    }
    save(path, out);
}

// bitsPerPixel must be 8, 4 or 1, and each pixel value must fit in that many bits, or it would
// spill into its neighbour's.
void writeBmp(const std::string& path, const Picture& picture, int bitsPerPixel) {
    // Rounds up to whole bytes, then to a multiple of four: 10 pixels at 4 bits need 5 bytes and
    // are stored in 8.
    const uint32_t rowBytes = (static_cast<uint32_t>(picture.width) * bitsPerPixel + 7) / 8;
    const uint32_t padded = (rowBytes + 3) & ~3u;
    std::string out = bmpHeaders(picture, bitsPerPixel, 0, padded * static_cast<uint32_t>(picture.height));
    const int perByte = 8 / bitsPerPixel;
    for (int y = picture.height - 1; y >= 0; --y) {
        const uint8_t* row = picture.pixels.data() + static_cast<size_t>(y) * picture.width;
        std::string line(padded, '\0');
        for (int x = 0; x < picture.width; ++x) {
            // The leftmost pixel goes into the highest bits: at 4 bits the shifts are 4, 0, at 1
            // bit they run from 7 down to 0.
            int shift = (perByte - 1 - x % perByte) * bitsPerPixel;
            line[static_cast<size_t>(x / perByte)] =
                static_cast<char>(static_cast<uint8_t>(line[static_cast<size_t>(x / perByte)]) | (row[x] << shift));
        }
        out += line;
    }
    save(path, out);
}

void writePcx(const std::string& path, const Picture& picture) {
    // PCX lines have an even length, so a width of 1023 is stored as 1024 with a zero byte at the
    // end.
    const uint32_t bytesPerLine = (static_cast<uint32_t>(picture.width) + 1) & ~1u;
    std::string out;
    out += '\x0A';  // manufacturer
    out += '\x05';  // version 5: the palette block follows the pixels
    out += '\x01';  // run-length encoded
    out += '\x08';  // bits per pixel
    putLe16(out, 0);
    putLe16(out, 0);
    // The window's corners are inclusive, hence the last column and row rather than the size.
    putLe16(out, static_cast<uint32_t>(picture.width - 1));
    putLe16(out, static_cast<uint32_t>(picture.height - 1));
    putLe16(out, 72);
    putLe16(out, 72);
    out.append(48, '\0');  // the 16-colour palette, unused at 8 bits
    out += '\0';
    out += '\x01';  // planes
    putLe16(out, bytesPerLine);
    putLe16(out, 1);  // colour palette
    // Fills the header up to its fixed 128 bytes.
    out.append(58, '\0');
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* row = picture.pixels.data() + static_cast<size_t>(y) * picture.width;
        auto at = [&](uint32_t x) -> uint8_t { return x < static_cast<uint32_t>(picture.width) ? row[x] : 0; };
        // Runs end with the line, so each line can be decoded by itself.
        for (uint32_t x = 0; x < bytesPerLine;) {
            uint8_t v = at(x);
            uint32_t run = 1;
            while (x + run < bytesPerLine && run < 63 && at(x + run) == v) ++run;
            // A byte with both top bits set is a count, with the length in the low six bits, hence
            // the limit of 63. A single pixel of 0xC0 or more needs a count of one: 0xC5 becomes
            // C1 C5, while a lone 0x10 stays as it is.
            if (run > 1 || v >= 0xC0) out += static_cast<char>(0xC0 | run);
            out += static_cast<char>(v);
            x += run;
        }
    }
    // This marker comes before the 768 palette bytes. All 256 entries are written, whatever colors
    // says.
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
    w.bmpRle8Photo = folder + "/photo8rle.bmp";
    w.bmp24Photo = folder + "/photo24.bmp";
    w.scratch = folder + "/out";
    // Made after its parent, as makeFolder creates one level only.
    makeFolder(w.scratch);
    const Picture photo = photoPicture();
    Picture flat = flatPicture();
    writeBmp(w.bmp8Photo, photo, 8);
    writeBmp(w.bmp8Flat, flat, 8);
    writeBmp(w.bmp4, fourBitPicture(), 4);
    writeBmp(w.bmp1, oneBitPicture(), 1);
    writePcx(w.pcxPhoto, photo);
    writePcx(w.pcxFlat, flat);
    writeBmpRle8(w.bmpRle8Photo, photo);
    writeBmp24(w.bmp24Photo, trueColorPhoto());
    // These are looked up, not written; a missing corpus leaves the paths empty instead of failing
    // the run.
    w.aFli = corpusFlic("a.fli");
    w.flc2422 = corpusFlic("2422.flc");
    return w;
}

std::string corpusFlic(const std::string& name) {
    const char* env = std::getenv("PW_CORPUS_DIR");
    // A variable that is set but empty counts as unset, and the directory compiled in is used.
    // With /data the result for a.fli is /data/flic/a.fli.
    std::string path = std::string(env && *env ? env : PW_CORPUS_DIR) + "/flic/" + name;
    return exists(path) ? path : std::string();
}

}  // namespace pwbench
