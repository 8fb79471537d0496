// SPDX-License-Identifier: MIT
// The pictures the benchmarks time, made from a fixed seed so that every run (and every
// peer in that run) works on the same bytes, and the files written from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/core/pixelwren.h"

namespace pwbench {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// An indexed picture, rows top-down, width bytes each.
struct Picture {
    int width = kWidth, height = kHeight;
    std::vector<uint8_t> pixels;
    ColorTriple palette[256] = {};
    int colors = 256;  // entries of the palette that a file carries
};

// Smooth shading with noise on top, every one of the 256 colours in use.
Picture photoPicture();
// 200 colours in long runs: overlapping flat shapes, as cartoons are drawn.
Picture flatPicture();
// The same two kinds of picture at another size.
Picture photoPicture(int width, int height);
Picture flatPicture(int width, int height);
// The photo-like picture in 16 and in 2 colours.
Picture fourBitPicture();
Picture oneBitPicture();

// A true-colour picture: rows top-down, red, green, blue bytes.
struct TrueColorPicture {
    int width = kWidth, height = kHeight;
    std::vector<uint8_t> rgb;
};
// Smooth shading with noise in each channel apart: hundreds of thousands of colours.
TrueColorPicture trueColorPhoto();

// Uncompressed BMP of 8, 4 or 1 bits per pixel with a 40-byte header.
void writeBmp(const std::string& path, const Picture& picture, int bitsPerPixel);
// The same 8-bit picture run-length encoded (RLE8), and a 24-bit BMP.
void writeBmpRle8(const std::string& path, const Picture& picture);
void writeBmp24(const std::string& path, const TrueColorPicture& picture);
// Version 5 PCX, 8 bits in one plane, run-length encoded, with the 769-byte palette block.
void writePcx(const std::string& path, const Picture& picture);

// The workload files of one run.
struct Workloads {
    std::string folder;
    std::string bmp8Photo, bmp8Flat, bmp4, bmp1, pcxPhoto, pcxFlat;
    std::string bmpRle8Photo, bmp24Photo;
    std::string aFli, flc2422;  // empty when the shared corpus is missing
    std::string scratch;        // a folder for the writers' output
};

// Writes every workload file into folder (made if missing).
Workloads writeWorkloads(const std::string& folder);
// Where the real flics are; empty when missing.
std::string corpusFlic(const std::string& name);

}  // namespace pwbench
