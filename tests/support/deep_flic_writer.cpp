// SPDX-License-Identifier: MIT
#include "deep_flic_writer.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace pwtest::deepflic {

using flic::chunk;
using flic::frame;
using flic::put16;
using flic::put32;
using flic::operator+=;

namespace {

// Encodes pictures into the chunk data of deep flics and makes the test pictures themselves from
// seeds. Two packet coders do the compression: one packs a row on its own, the other packs only
// what differs from an earlier picture, and they give the sign of a count opposite meanings. The
// public encoders run them over the lines from the top down. The animation builder ties it
// together, keeping each expected picture beside the chunk that draws it, so a reader's result can
// be checked frame by frame.
const uint8_t* pixelAt(const Picture& p, size_t y, size_t x) {
    return p.pixels.data() + (y * p.width + x) * p.bytesPerPixel;
}

bool samePixel(const Picture& a, const Picture& b, size_t y, size_t x) {
    return std::memcmp(pixelAt(a, y, x), pixelAt(b, y, x), a.bytesPerPixel) == 0;
}

// Runs over units of `unit` bytes: a count k > 0 then one unit repeated k times, or -k
// then k units as they are; repeats where at least two units in a row are equal.
void runsOf(const uint8_t* row, size_t units, size_t unit, Bytes& out) {
    // Every row starts with this byte, even one without units. The bytes 5 5 5 7 8 become 0, 3 5,
    // then 254 (-2) 7 8.
    out.push_back(0);  // the packet count, which readers pass over
    size_t x = 0;
    auto same = [&](size_t a, size_t b) { return std::memcmp(row + a * unit, row + b * unit, unit) == 0; };
    while (x < units) {
        // The count is a signed byte, so a packet stops at 127 units and a longer run goes on in
        // the next one.
        size_t n = 1;
        while (x + n < units && n < 127 && same(x, x + n)) ++n;
        if (n >= 2) {
            out.push_back(static_cast<uint8_t>(n));
            out.insert(out.end(), row + x * unit, row + (x + 1) * unit);
        } else {
            while (x + n < units && n < 127 && !same(x + n - 1, x + n)) ++n;
            // The literal run stops only once its last unit equals the next, so it takes the first
            // of an equal pair: 1 2 2 gives -2 1 2, then -1 2.
            out.push_back(static_cast<uint8_t>(-static_cast<int>(n)));
            out.insert(out.end(), row + x * unit, row + (x + n) * unit);
        }
        x += n;
    }
}

// The packets of one changed line of a delta; gives how many.
uint16_t deltaLine(const Picture& before, const Picture& after, size_t y, Bytes& out) {
    // Both pictures must have the same size and bytes per pixel, because the offsets come from
    // each picture's own width. A return of 0 means that the line did not change and nothing was
    // written.
    const size_t bpp = after.bytesPerPixel;
    uint16_t packets = 0;
    size_t x = 0;
    while (x < after.width) {
        size_t skip = 0;
        while (x < after.width && samePixel(before, after, y, x)) ++x, ++skip;
        // Unchanged pixels at the end of a line need no packet, so their skip is dropped.
        if (x == after.width) break;
        // A skip must fit one byte. A gap of 300 gives an empty packet (255, 0), which counts as a
        // packet, and leaves 45 for the real one.
        for (; skip > 255; skip -= 255, ++packets) out.insert(out.end(), {255, 0});
        size_t n = 1;
        while (x + n < after.width && n < 127 && !samePixel(before, after, y, x + n)) ++n;
        // Testing n >= 2 first keeps the look at x + 1 inside the row.
        const bool repeated = n >= 2 && std::memcmp(pixelAt(after, y, x), pixelAt(after, y, x + 1), bpp) == 0;
        out.push_back(static_cast<uint8_t>(skip));
        if (repeated) {
            // The run is measured again on the new picture alone. It may go over unchanged pixels,
            // which is harmless because they already hold the same value.
            n = 1;
            while (x + n < after.width && n < 127 && std::memcmp(pixelAt(after, y, x), pixelAt(after, y, x + n), bpp) == 0) ++n;
            // Here a negative count means one pixel repeated and a positive one means literal
            // pixels, the reverse of runsOf.
            out.push_back(static_cast<uint8_t>(-static_cast<int>(n)));
            out.insert(out.end(), pixelAt(after, y, x), pixelAt(after, y, x) + bpp);
        } else {
            out.push_back(static_cast<uint8_t>(n));
            out.insert(out.end(), pixelAt(after, y, x), pixelAt(after, y, x) + n * bpp);
        }
        x += n;
        ++packets;
    }
    return packets;
}

}  // namespace

Picture patterned(uint16_t width, uint16_t height, uint32_t bytesPerPixel, uint32_t seed) {
    Picture p{width, height, bytesPerPixel, {}};
    // The output of std::mt19937 is fixed by the standard and used without a distribution, so a
    // seed gives the same picture on each platform.
    std::mt19937 random(seed);
    Bytes palette(6 * bytesPerPixel);
    for (uint8_t& b : palette) b = static_cast<uint8_t>(random());
    for (size_t k = 0; k < size_t{width} * height; ++k) {
        // Mostly one of six pixels, now and then any at all.
        const bool any = random() % 5 == 0;
        const size_t pick = random() % 6;
        for (uint32_t b = 0; b < bytesPerPixel; ++b)
            p.pixels.push_back(any ? static_cast<uint8_t>(random()) : palette[pick * bytesPerPixel + b]);
    }
    return p;
}

Picture touched(const Picture& from, uint32_t seed) {
    Picture p = from;
    std::mt19937 random(seed);
    // A block of one new pixel, and some single pixels.
    const size_t x0 = random() % p.width, y0 = 1 + random() % (p.height - 1);
    Bytes one(p.bytesPerPixel);
    for (uint8_t& b : one) b = static_cast<uint8_t>(random());
    for (size_t y = y0; y < std::min<size_t>(y0 + 2, p.height); ++y)
        for (size_t x = x0; x < std::min<size_t>(x0 + 9, p.width); ++x)
            std::memcpy(p.pixels.data() + (y * p.width + x) * p.bytesPerPixel, one.data(), p.bytesPerPixel);
    // The XOR changes one byte of a pixel, not the whole pixel; two hits on the same byte cancel
    // out.
    for (int k = 0; k < 5; ++k) p.pixels[random() % p.pixels.size()] ^= 0x5A;
    return p;
}

Picture black(uint16_t width, uint16_t height, uint32_t bytesPerPixel) {
    return Picture{width, height, bytesPerPixel, Bytes(size_t{width} * height * bytesPerPixel, 0)};
}

Bytes header(uint16_t type, uint16_t depth, uint16_t frames, uint16_t width, uint16_t height, uint32_t speed) {
    // The plain FLC header supplies the rest; only the little-endian type at 4 and depth at 12 are
    // replaced.
    Bytes h = flic::header(flic::kFlc, frames, width, height, speed);
    h[4] = static_cast<uint8_t>(type);
    h[5] = static_cast<uint8_t>(type >> 8);
    h[12] = static_cast<uint8_t>(depth);
    h[13] = static_cast<uint8_t>(depth >> 8);
    return h;
}

Bytes literal(const Picture& p) {
    Bytes out;
    const size_t row = size_t{p.width} * p.bytesPerPixel;
    for (size_t y = 0; y < p.height; ++y) {
        out.insert(out.end(), p.pixels.begin() + static_cast<long>(y * row), p.pixels.begin() + static_cast<long>((y + 1) * row));
        // The padding is not 0, so a reader that takes it for picture data shows a wrong pixel.
        if (p.width % 2) out.insert(out.end(), p.bytesPerPixel, 0xEE);
    }
    return out;
}

Bytes byteRuns(const Picture& p) {
    Bytes out;
    const size_t row = size_t{p.width} * p.bytesPerPixel;
    for (size_t y = 0; y < p.height; ++y) runsOf(p.pixels.data() + y * row, row, 1, out);
    return out;
}

Bytes pixelRuns(const Picture& p) {
    Bytes out;
    const size_t row = size_t{p.width} * p.bytesPerPixel;
    for (size_t y = 0; y < p.height; ++y) runsOf(p.pixels.data() + y * row, p.width, p.bytesPerPixel, out);
    return out;
}

Bytes delta(const Picture& before, const Picture& after) {
    Bytes lines;
    uint16_t count = 0, skipped = 0;
    for (size_t y = 0; y < after.height; ++y) {
        Bytes packets;
        const uint16_t n = deltaLine(before, after, y, packets);
        if (n == 0) {
            ++skipped;
            continue;
        }
        if (skipped) put16(lines, static_cast<uint16_t>(-skipped));
        skipped = 0;
        put16(lines, n);
        lines += packets;
        ++count;
    }
    Bytes out;
    put16(out, count);
    return out += lines;
}

Animation everyChunkKind(uint16_t type, uint16_t depth, uint16_t width, uint16_t height) {
    const uint32_t bpp = depth == 24 ? 3 : 2;
    // The order must match the frames below: pictures 1, 4 and 7 are deltas on the one just
    // before, and picture 6 is black because chunk 13 carries no pixels.
    std::vector<Picture> p;
    p.push_back(patterned(width, height, bpp, 1));
    p.push_back(touched(p[0], 2));
    p.push_back(patterned(width, height, bpp, 3));
    p.push_back(patterned(width, height, bpp, 4));
    p.push_back(touched(p[3], 5));
    p.push_back(patterned(width, height, bpp, 6));
    p.push_back(black(width, height, bpp));
    p.push_back(touched(p[6], 7));
    const Bytes stamp = chunk(18, Bytes(40, 0x33));
    const Bytes palette = chunk(4, flic::colors({{0, {9, 9, 9, 200, 100, 50}}}));
    const std::vector<Bytes> chunks = {
        flic::prefix(Bytes(10, 0)),
        frame({stamp, palette, chunk(15, byteRuns(p[0]))}),
        frame({chunk(7, delta(p[0], p[1]))}),
        frame({chunk(16, literal(p[2])), stamp}),
        frame({chunk(0x1234, Bytes{1, 2, 3}), chunk(25, pixelRuns(p[3]))}),
        chunk(0x5A5A, Bytes(21, 0x77)),  // a frame-level chunk of another kind
        frame({chunk(27, delta(p[3], p[4]))}),
        frame({chunk(26, literal(p[5]))}),
        frame({chunk(13, {})}),
        frame({chunk(7, delta(p[6], p[7]))}),
    };
    Animation a;
    // The header counts the eight pictures, not the prefix or the 0x5A5A chunk.
    a.file = flic::file(header(type, depth, static_cast<uint16_t>(p.size()), width, height, 40), chunks);
    a.frames = p;
    return a;
}

}  // namespace pwtest::deepflic
