// SPDX-License-Identifier: MIT
// Every size through every command: sides of 32768 to 65535 are shown, converted and
// thumbnailed whole in each format, top row on top, and a zero side or one past the
// reader's limit is refused with its reason, never a crash. The fixtures are small files
// made here; each is a white top half over a black bottom half (left over right when it
// is one row), so that a lost row, a cut side or a flipped picture shows.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

#include "support/bmp_fixture.h"
#include "support/bmp_pillow.h"
#include "support/flic_writer.h"
#include "support/headless_env.h"
#include "support/pcx_fixtures.h"
#include "tool_run.h"

namespace {

using pwtest::pwtool;
using Bytes = std::vector<uint8_t>;

// 1 (white) where the picture's first half lies, else 0 (black).
bool white(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
    return height == 1 ? x < width / 2 : y < height / 2;
}

Bytes indices(uint32_t width, uint32_t height) {
    Bytes out(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) out[size_t{y} * width + x] = white(width, height, x, y);
    return out;
}

Bytes bmp(uint32_t width, uint32_t height, uint16_t bits) {
    pwtest::BmpFixture f;
    f.width = static_cast<int32_t>(width);
    f.height = static_cast<int32_t>(height);
    f.bitsPerPixel = bits;
    if (bits == 8) {
        f.colors = {{0, 0, 0}, {255, 255, 255}};
        f.pixels = indices(width, height);
        return f.bytes();
    }
    for (uint32_t y = height; y-- > 0;) {  // stored bottom row first
        for (uint32_t x = 0; x < width; ++x) f.stored.insert(f.stored.end(), 3, white(width, height, x, y) ? 255 : 0);
        f.stored.resize(f.stored.size() + f.paddedRow() - size_t{width} * 3, 0);
    }
    return f.bytes();
}

void putBig32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void pngChunk(Bytes& out, const char* type, const Bytes& data) {
    putBig32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBig32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// An indexed PNG of 8 bits, black and white, every row unfiltered.
Bytes png(uint32_t width, uint32_t height) {
    const Bytes values = indices(width, height);
    Bytes raw;
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), values.begin() + static_cast<ptrdiff_t>(size_t{y} * width),
                   values.begin() + static_cast<ptrdiff_t>(size_t{y + 1} * width));
    }
    Bytes packed(compressBound(static_cast<uLong>(raw.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    EXPECT_EQ(compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
    packed.resize(packedSize);
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, header;
    putBig32(header, width);
    putBig32(header, height);
    header.insert(header.end(), {8, 3, 0, 0, 0});
    pngChunk(out, "IHDR", header);
    pngChunk(out, "PLTE", {0, 0, 0, 255, 255, 255});
    pngChunk(out, "IDAT", packed);
    pngChunk(out, "IEND", {});
    return out;
}

// The picture's one frame as byte-run data, each row's runs at most 127 long; or, when
// black, as one black chunk of no data, a few bytes for any size.
Bytes flic(uint16_t type, uint32_t width, uint32_t height, bool black = false) {
    using namespace pwtest::flic;
    const bool fli = type == kFli;
    Bytes runs;
    for (uint32_t y = 0; y < height && !black; ++y) {
        runs.push_back(0);
        for (uint32_t x = 0; x < width;) {
            const bool value = white(width, height, x, y);
            uint32_t n = 0;
            while (n < 127 && x + n < width && white(width, height, x + n, y) == value) ++n;
            runs.insert(runs.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(value)});
            x += n;
        }
    }
    const uint8_t full = fli ? 63 : 255;
    const Bytes palette = chunk(fli ? 11 : 4, colors({{0, {0, 0, 0, full, full, full}}}));
    const Bytes head = header(type, 1, static_cast<uint16_t>(width), static_cast<uint16_t>(height), 5);
    return file(head, {frame({palette, black ? chunk(13, {}) : chunk(15, runs)})});
}

Bytes pcx(uint32_t width, uint32_t height) {
    pwtest::PcxFixture f(static_cast<int>(width), static_cast<int>(height));
    for (uint32_t y = 0; y < height; ++y) {
        Bytes line(f.header.bytesPerLine, 0);
        for (uint32_t x = 0; x < width; ++x) line[x] = white(width, height, x, y);
        f.lines(line);
    }
    std::vector<ColorTriple> colors(256, ColorTriple{0, 0, 0});
    colors[1] = {255, 255, 255};
    return f.paletteBlock(colors).bytes();
}

struct Case {
    const char* name;  // the input's file name
    std::function<Bytes()> make;
    uint32_t width, height;  // 0 x 0: refused by every command
    uint32_t thumbWidth, thumbHeight;  // within 64 x 64
    const char* reason;      // a refusal's reason, in full after "pwtool: IN: "
    bool big = false;        // too large to read back through Pillow: its outputs' sizes are checked
};

const Case kCases[] = {
    {"tall8.bmp", [] { return bmp(1, 40000, 8); }, 1, 40000, 1, 64, ""},
    {"tall24.bmp", [] { return bmp(1, 40000, 24); }, 1, 40000, 1, 64, ""},
    {"h65534.bmp", [] { return bmp(1, 65534, 8); }, 1, 65534, 1, 64, ""},
    {"h65535.bmp", [] { return bmp(1, 65535, 8); }, 1, 65535, 1, 64, ""},
    {"w65535.bmp", [] { return bmp(65535, 1, 24); }, 65535, 1, 64, 1, ""},
    {"tall.png", [] { return png(800, 40000); }, 800, 40000, 1, 64, "", true},
    {"w65535.png", [] { return png(65535, 1); }, 65535, 1, 64, 1, ""},
    {"w65536.png", [] { return png(65536, 1); }, 0, 0, 0, 0,
     "too large to show: PNG: 65536 x 1 pixels is over the limit (65535 x 65535, 268435456 pixels)"},
    {"tall.flc", [] { return flic(pwtest::flic::kFlc, 4096, 36864, true); }, 4096, 36864, 7, 64, "", true},
    {"w65535.flc", [] { return flic(pwtest::flic::kFlc, 65535, 1); }, 65535, 1, 64, 1, ""},
    {"h65535.fli", [] { return flic(pwtest::flic::kFli, 1, 65535); }, 1, 65535, 1, 64, ""},
    {"w0.fli", [] { return flic(pwtest::flic::kFli, 0, 200, true); }, 0, 0, 0, 0,
     "cannot be shown: FLI: the picture is 0 x 200 pixels"},
    {"h0.flc", [] { return flic(pwtest::flic::kFlc, 320, 0, true); }, 0, 0, 0, 0,
     "cannot be shown: FLC: the picture is 320 x 0 pixels"},
    {"tall.pcx", [] { return pcx(1, 40000); }, 1, 40000, 1, 64, ""},
    {"h65535.pcx", [] { return pcx(1, 65535); }, 1, 65535, 1, 64, ""},
};

const char* const kOutputs[] = {"bmp", "pcx", "png", "gif"};

// The size pwtool info tells of a file, as "W x H", or its standard error.
std::string sizeTold(const std::string& path, const pwtest::TempFolder& tmp) {
    const pwtest::ToolRun r = pwtool({"info", path}, tmp.path());
    const size_t at = r.out.find('\n');
    if (r.status != 0 || at == std::string::npos) return r.err;
    return r.out.substr(at + 1, r.out.find(' ', at) - at - 1);
}

// An output to read back: its size, and whether its first pixel is white (its last is
// black in every fixture).
struct Expected {
    std::string what;
    uint32_t width, height;
    bool firstWhite;
};

void expectWholeAndTheRightWayUp(const pwtest::PillowPicture& p, const Expected& e) {
    ASSERT_TRUE(p.ok) << e.what << ": Pillow does not read it";
    ASSERT_EQ(p.width, static_cast<int>(e.width)) << e.what;
    ASSERT_EQ(p.height, static_cast<int>(e.height)) << e.what;
    EXPECT_EQ(p.at(0, 0), e.firstWhite ? 0xFFFFFFu : 0u) << e.what << ": the first pixel";
    EXPECT_EQ(p.at(p.width - 1, p.height - 1), 0u) << e.what << ": the last pixel";
}

TEST(PwtoolSizes, EverySideToTheLimitIsKeptWholeByEveryCommandAndEveryOtherIsRefusedWithItsReason) {
    PW_NEED_PILLOW();
    pwtest::TempFolder tmp;
    std::vector<std::string> readBack;
    std::vector<Expected> expected;
    for (const Case& c : kCases) {
        const std::string in = tmp.file(c.name);
        pwtest::writeBytes(in, c.make());
        std::vector<std::vector<std::string>> runs{{"info", in}, {"thumbnail", "-s", "64", in, in + ".t.bmp"}};
        for (const char* ext : kOutputs) runs.push_back({"convert", in, in + "." + ext});
        // The commands that only a refusal reaches cheaply tell the core's reason too, in
        // their own words before it.
        const std::string name = c.name;
        if (c.width == 0) runs.insert(runs.end(), {{"palette", in, in + ".gpl"}, {"flic", in + ".flc", in}});
        if (c.width == 0 && !name.ends_with(".png")) runs.push_back({"frames", in, in + "%d.png"});
        for (const std::vector<std::string>& args : runs) {
            const pwtest::ToolRun r = pwtool(args, tmp.path());
            const std::string what = std::string(c.name) + " " + args[0] + " " + args.back();
            if (c.width == 0) {
                EXPECT_EQ(r.status, 1) << what;
                const std::string reason = c.reason;
                if (args[0] == "palette" || args[0] == "flic" || args[0] == "frames")
                    EXPECT_TRUE(r.err.ends_with(reason.substr(reason.find(": ") + 2) + ".\n")) << what << ": " << r.err;
                else
                    EXPECT_EQ(r.err, "pwtool: " + in + ": " + reason + ".\n") << what;
                continue;
            }
            ASSERT_EQ(r.status, 0) << what << ": " << r.err;
            if (args[0] == "info") {
                EXPECT_NE(r.out.find(std::to_string(c.width) + "x" + std::to_string(c.height) + " pixels"),
                          std::string::npos)
                    << what << ": " << r.out;
            } else if (args[0] == "convert" && c.big) {
                EXPECT_EQ(sizeTold(args.back(), tmp), std::to_string(c.width) + "x" + std::to_string(c.height))
                    << what;
            } else if (args[0] == "convert") {
                readBack.push_back(args.back());
                expected.push_back({what, c.width, c.height, true});
            } else {
                readBack.push_back(args.back());
                expected.push_back({what, c.thumbWidth, c.thumbHeight, !c.big || c.name != std::string("tall.flc")});
            }
        }
    }
    const std::vector<pwtest::PillowPicture> read = pwtest::pillowDecode(readBack);
    ASSERT_EQ(read.size(), expected.size());
    for (size_t i = 0; i < read.size(); ++i) expectWholeAndTheRightWayUp(read[i], expected[i]);
}

}  // namespace
