// SPDX-License-Identifier: MIT
// The core's PNG reader and writer through the C interface. Fixtures are PNGs built here
// sample by sample (deflate's stored blocks, so that a cut lands where the test puts
// it), checked against Pillow where it reads them the same way; the writer's files are
// checked byte for byte against the kit's own writer.
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core_helpers.h"
#include "png_kit_reference.h"
#include "support/bmp_pillow.h"
#include "support/flic_reference.h"

using namespace coretest;

namespace {

using Bytes = std::vector<uint8_t>;

// A scratch folder of this test's own, removed with what it holds.
class Scratch {
public:
    Scratch() {
        std::string name = (std::filesystem::temp_directory_path() / "pw-core-png-XXXXXX").string();
        if (mkdtemp(name.data())) path_ = name;
    }
    ~Scratch() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

uint32_t crc32Of(const uint8_t* p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBe32(Bytes& b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (24 - 8 * k)));
}

void putChunk(Bytes& file, const char* type, const Bytes& data) {
    putBe32(file, uint32_t(data.size()));
    const size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    putBe32(file, crc32Of(file.data() + start, file.size() - start));
}

// A zlib stream of stored blocks.
Bytes storedZlib(const Bytes& raw) {
    Bytes z{0x78, 0x01};
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(raw.size() - at, 65535);
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.insert(z.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
        z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    putBe32(z, b << 16 | a);
    return z;
}

int channelsOf(int colorType) { return colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1; }

// A PNG made sample by sample: samples hold width x height x channels values, top row
// first, each below 2^depth.
struct PngFixture {
    uint32_t width = 1, height = 1;
    int depth = 8, colorType = 0;
    bool interlaced = false;
    std::vector<uint16_t> samples;
    std::vector<pw_color> plte;
    Bytes trns;

    int channels() const { return channelsOf(colorType); }
    // Adam7's passes, or the one pass of a plain file: first x, y and steps.
    struct Pass {
        uint32_t x0, y0, dx, dy;
    };
    std::vector<Pass> passes() const {
        if (!interlaced) return {{0, 0, 1, 1}};
        return {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    }
    void packRow(Bytes& raw, const Pass& p, uint32_t y) const {
        raw.push_back(0);  // no filter
        uint32_t acc = 0;
        int bits = 0;
        for (uint32_t x = p.x0; x < width; x += p.dx)
            for (int c = 0; c < channels(); ++c) {
                const uint16_t v = samples[(size_t(y) * width + x) * size_t(channels()) + size_t(c)];
                if (depth == 16) {
                    raw.insert(raw.end(), {uint8_t(v >> 8), uint8_t(v)});
                    continue;
                }
                acc = acc << depth | v;
                bits += depth;
                if (bits == 8) raw.push_back(uint8_t(acc)), acc = 0, bits = 0;
            }
        if (bits) raw.push_back(uint8_t(acc << (8 - bits)));
    }
    Bytes raw() const {
        Bytes out;
        for (const Pass& p : passes())
            if (p.x0 < width)
                for (uint32_t y = p.y0; y < height; y += p.dy) packRow(out, p, y);
        return out;
    }
    Bytes bytes() const {
        Bytes file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        Bytes ihdr;
        putBe32(ihdr, width);
        putBe32(ihdr, height);
        ihdr.insert(ihdr.end(), {uint8_t(depth), uint8_t(colorType), 0, 0, uint8_t(interlaced)});
        putChunk(file, "IHDR", ihdr);
        Bytes palette;
        for (const pw_color& c : plte) palette.insert(palette.end(), {c.red, c.green, c.blue});
        if (!plte.empty()) putChunk(file, "PLTE", palette);
        if (!trns.empty()) putChunk(file, "tRNS", trns);
        const Bytes z = storedZlib(raw());
        const size_t half = z.size() / 2;  // two IDAT chunks, as real files often have
        putChunk(file, "IDAT", Bytes(z.begin(), z.begin() + long(half)));
        putChunk(file, "IDAT", Bytes(z.begin() + long(half), z.end()));
        putChunk(file, "IEND", {});
        return file;
    }
};

// A fixture of the given type whose samples follow a rule that reaches every value of
// small depths and spreads over the 16 bits of large ones.
PngFixture patterned(int colorType, int depth, uint32_t width, uint32_t height, bool interlaced = false) {
    PngFixture f;
    f.width = width;
    f.height = height;
    f.depth = depth;
    f.colorType = colorType;
    f.interlaced = interlaced;
    const uint32_t levels = 1u << depth;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < f.channels(); ++c)
                f.samples.push_back(uint16_t((x * 7919u + y * 104729u + uint32_t(c) * 40503u + x * y) % levels));
    if (colorType == 3)
        for (uint32_t i = 0; i < levels; ++i) f.plte.push_back({uint8_t(i * 37), uint8_t(i * 91 + 5), uint8_t(255 - i)});
    return f;
}

// What the core should give for a fixture, worked out from its samples.
Frame expectedFrame(const PngFixture& f) {
    Frame frame;
    frame.width = f.width;
    frame.height = f.height;
    const bool indices = f.colorType == 0 || f.colorType == 3;
    frame.kind = indices ? PW_PIXELS_INDEXED : PW_PIXELS_RGB;
    auto eight = [&f](uint16_t v) { return uint8_t(f.depth == 16 ? v >> 8 : v); };
    for (size_t p = 0; p < size_t(f.width) * f.height; ++p) {
        const uint16_t* s = &f.samples[p * size_t(f.channels())];
        if (indices) {
            frame.pixels.push_back(eight(s[0]));
        } else if (f.colorType == 4) {
            frame.pixels.insert(frame.pixels.end(), {eight(s[0]), eight(s[0]), eight(s[0])});
        } else {
            frame.pixels.insert(frame.pixels.end(), {eight(s[0]), eight(s[1]), eight(s[2])});
        }
    }
    if (f.colorType == 3) frame.palette = f.plte;
    if (f.colorType == 0) {
        const uint32_t levels = 1u << std::min(f.depth, 8);
        for (uint32_t i = 0; i < levels; ++i) {
            const auto v = uint8_t(i * 255 / (levels - 1));
            frame.palette.push_back({v, v, v});
        }
    }
    return frame;
}

// The one picture of a file that decodes whole.
Frame decodeOne(const Bytes& file) {
    Reader reader = readerOverMemory(file);
    pw_result last = PW_END;
    std::vector<Frame> frames = decodeAll(reader.get(), &last);
    EXPECT_EQ(last, PW_END) << pw_reader_error(reader.get());
    EXPECT_EQ(frames.size(), 1u);
    return frames.empty() ? Frame{} : frames.front();
}

struct Form {
    int colorType, depth;
};
constexpr Form kForms[] = {{3, 1}, {3, 2}, {3, 4}, {3, 8}, {0, 1},  {0, 2}, {0, 4}, {0, 8},
                           {0, 16}, {4, 8}, {4, 16}, {2, 8}, {2, 16}, {6, 8}, {6, 16}};

std::string nameOf(const Form& f) {
    return "colour type " + std::to_string(f.colorType) + ", " + std::to_string(f.depth) + " bits";
}

TEST(CorePngReader, EachColourTypeAndDepthGivesItsIndicesOrColours) {
    for (const Form& form : kForms) {
        SCOPED_TRACE(nameOf(form));
        const PngFixture f = patterned(form.colorType, form.depth, 13, 5);
        const Bytes file = f.bytes();
        Reader reader = readerOverMemory(file);
        pw_info info{};
        ASSERT_EQ(pw_reader_info(reader.get(), &info), PW_OK) << pw_reader_error(reader.get());
        EXPECT_EQ(info.format, PW_FORMAT_PNG);
        EXPECT_EQ(info.width, 13u);
        EXPECT_EQ(info.height, 5u);
        EXPECT_EQ(info.bits_per_pixel, uint32_t(form.depth * f.channels()));
        EXPECT_EQ(info.frames, 1u);
        const Frame expected = expectedFrame(f);
        EXPECT_EQ(info.pixels, expected.kind);
        EXPECT_EQ(info.colors, expected.palette.size());
        const std::vector<Frame> frames = decodeAll(reader.get());
        ASSERT_EQ(frames.size(), 1u) << pw_reader_error(reader.get());
        EXPECT_EQ(frames[0].pixels, expected.pixels);
        EXPECT_EQ(frames[0].palette, expected.palette);
        EXPECT_EQ(frames[0].kind, expected.kind);
    }
}

// The fixtures and the core's reading of them, through Pillow: each picture's colours
// (indices through their palette) are Pillow's. 16-bit grey is left out: Pillow keeps
// it at 16 bits and clips it to white where the core takes the top 8 bits.
TEST(CorePngReader, ColoursAreThoseThatPillowReads) {
    PW_NEED_PILLOW();
    Scratch folder;
    std::vector<std::string> paths, names;
    std::vector<Frame> ours;
    for (const Form& form : kForms) {
        if (form.colorType == 0 && form.depth == 16) continue;
        for (bool interlaced : {false, true}) {
            const Bytes file = patterned(form.colorType, form.depth, 13, 5, interlaced).bytes();
            names.push_back(nameOf(form) + (interlaced ? ", interlaced" : ""));
            // Appended piece by piece: GCC 12 at -O3 warns falsely of "f" + std::string (-Wrestrict).
            std::string name = "f";
            name += std::to_string(paths.size());
            name += ".png";
            paths.push_back(folder.file(name));
            writeFile(paths.back(), file);
            ours.push_back(decodeOne(file));
        }
    }
    const std::vector<pwtest::PillowPicture> pillow = pwtest::pillowDecode(paths);
    for (size_t k = 0; k < paths.size(); ++k) {
        SCOPED_TRACE(names[k]);
        ASSERT_TRUE(pillow[k].ok);
        std::vector<uint8_t> rgb;
        const Frame& f = ours[k];
        for (size_t p = 0; p < size_t(f.width) * f.height; ++p) {
            if (f.kind == PW_PIXELS_RGB) {
                rgb.insert(rgb.end(), f.pixels.begin() + long(3 * p), f.pixels.begin() + long(3 * p + 3));
                continue;
            }
            ASSERT_LT(f.pixels[p], f.palette.size());
            const pw_color c = f.palette[f.pixels[p]];
            rgb.insert(rgb.end(), {c.red, c.green, c.blue});
        }
        EXPECT_EQ(rgb, pillow[k].rgb);
    }
}

// Sizes that leave some of Adam7's passes empty, and ones that fill all seven.
TEST(CorePngReader, InterlacedFilesGiveThePictureThatPlainOnesGive) {
    const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {2, 3}, {5, 1}, {1, 9}, {9, 9}, {37, 11}};
    for (const Form& form : kForms)
        for (const auto& [w, h] : sizes) {
            SCOPED_TRACE(nameOf(form) + ", " + std::to_string(w) + " x " + std::to_string(h));
            const Frame plain = decodeOne(patterned(form.colorType, form.depth, w, h).bytes());
            EXPECT_EQ(decodeOne(patterned(form.colorType, form.depth, w, h, true).bytes()), plain);
            EXPECT_EQ(plain, expectedFrame(patterned(form.colorType, form.depth, w, h)));
        }
}

// Whatever libpng reads of the other chunks, the file's indices and PLTE are given as
// they are: tRNS changes nothing, nor does a PLTE shorter than the indices reach.
TEST(CorePngReader, IndexedFilesKeepTheirIndicesWhateverTheirTransparency) {
    PngFixture f = patterned(3, 8, 16, 4);
    const Frame whole = expectedFrame(f);
    f.trns = {0, 128, 255, 7};
    EXPECT_EQ(decodeOne(f.bytes()), whole);
    f.plte.resize(100);
    const Frame shortPlte = decodeOne(f.bytes());
    EXPECT_EQ(shortPlte.pixels, whole.pixels);
    EXPECT_EQ(shortPlte.palette, f.plte);
}

// A picture of 1000 stored rows cut off: the rows before the cut are given as the whole
// file gives them, the rows after it stay black, and the reason names libpng's end and
// the row. Interlaced, the passes before the cut leave their pixels.
TEST(CorePngReader, ACutOffFileGivesThePictureAsFarAsItGoes) {
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "plain");
        const PngFixture f = patterned(3, 8, 64, 1000, interlaced);
        const Bytes whole = f.bytes();
        const Frame full = expectedFrame(f);
        const Bytes cut(whole.begin(), whole.begin() + long(whole.size() * 6 / 10));
        Reader reader = readerOverMemory(cut);
        pw_image* made = nullptr;
        ASSERT_EQ(pw_reader_next(reader.get(), &made, nullptr), PW_ERROR_TRUNCATED);
        Image image(made);
        ASSERT_NE(made, nullptr);
        const std::string reason = pw_reader_error(reader.get());
        EXPECT_EQ(reason.rfind("PNG: the data ends early at row ", 0), 0u) << reason;
        const Frame got = frameOf(made, 0);
        EXPECT_EQ(got.palette, full.palette);
        size_t same = 0, black = 0;
        for (uint32_t y = 0; y < 1000; ++y) {
            const auto row = got.pixels.begin() + long(y * 64);
            same += std::equal(row, row + 64, full.pixels.begin() + long(y * 64));
            black += std::all_of(row, row + 64, [](uint8_t v) { return v == 0; });
        }
        if (!interlaced) {
            // libpng reads IDAT data 8 KiB (some 126 rows) at a time, and gives up on a
            // read that comes short: the rows in that last read are not decoded.
            EXPECT_GT(same, 450u) << "rows before the cut";
            EXPECT_LE(same, 600u) << "rows after the cut";
            EXPECT_EQ(same + black, 1000u) << "every row whole or untouched";
        } else {
            EXPECT_LT(same, 1000u);
            EXPECT_LT(black, 1000u) << "the early passes' pixels";
        }
        EXPECT_EQ(pw_reader_next(reader.get(), &made, nullptr), PW_END);
    }
}

// Each refusal has its result and libpng's own reason behind "PNG: ".
TEST(CorePngReader, BrokenFilesAreRefusedWithLibpngsReason) {
    const Bytes good = patterned(2, 8, 20, 20).bytes();
    Bytes garbage(good.begin(), good.begin() + 8);
    for (int i = 0; i < 60; ++i) garbage.push_back(uint8_t(i * 53 + 11));
    Bytes badCrc = good, badCheck = good;
    badCrc[good.size() - 14] ^= 0x40;    // the CRC of the second IDAT, before IEND's 12 bytes
    badCheck[good.size() - 18] ^= 0x40;  // zlib's check of the data, the chunk's last bytes
    Bytes wide = good;  // 5000 pixels a row claimed, the rows of 20 given
    Bytes zeroWidth = good;
    std::fill(zeroWidth.begin() + 16, zeroWidth.begin() + 20, 0);
    wide[18] = 5000 >> 8;
    wide[19] = 5000 & 0xFF;
    for (Bytes* bent : {&zeroWidth, &wide}) {
        const uint32_t crc = crc32Of(bent->data() + 12, 17);
        for (int k = 0; k < 4; ++k) (*bent)[29 + size_t(k)] = uint8_t(crc >> (24 - 8 * k));
    }
    const struct Case {
        const char* name;
        Bytes file;
        pw_result info, next;
        const char *reason, *words;  // how the reason starts, and words of libpng's it holds
    } cases[] = {
        {"garbage after the signature", garbage, PW_ERROR_CORRUPT, PW_ERROR_CORRUPT, "PNG: ", "invalid chunk type"},
        {"cut inside IHDR", Bytes(good.begin(), good.begin() + 20), PW_ERROR_TRUNCATED, PW_ERROR_TRUNCATED,
         "PNG: the data ends early in the header", ""},
        {"a width of 0", zeroWidth, PW_ERROR_CORRUPT, PW_ERROR_CORRUPT, "PNG: Invalid IHDR data", "width is zero"},
        {"an IDAT with a bad CRC", badCrc, PW_OK, PW_ERROR_CORRUPT, "PNG: IDAT: CRC error at row ", ""},
        {"pixels that fail zlib's check", badCheck, PW_OK, PW_ERROR_CORRUPT, "PNG: IDAT: incorrect data check", ""},
        {"rows longer than the data", wide, PW_OK, PW_ERROR_CORRUPT, "PNG: Not enough image data at row 0 of 20", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reader reader = readerOverMemory(c.file);
        pw_info info{};
        EXPECT_EQ(pw_reader_info(reader.get(), &info), c.info);
        pw_image* made = nullptr;
        EXPECT_EQ(pw_reader_next(reader.get(), &made, nullptr), c.next);
        Image image(made);
        EXPECT_EQ(made != nullptr, c.info == PW_OK) << "a partial picture only past the header";
        const std::string reason = pw_reader_error(reader.get());
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
        EXPECT_NE(reason.find(c.words), std::string::npos) << reason;
    }
}

// The header's size is refused before a pixel is had, whether the limit is the caller's
// or the default one that a hostile 2^31-1 x 2^31-1 header meets.
TEST(CorePngReader, LimitsRefuseALargeHeaderBeforeAllocating) {
    PngFixture f = patterned(0, 8, 200, 10);
    const struct Case {
        pw_limits limits;
        uint32_t width, height;
        const char* reason;
    } cases[] = {
        {{100, 0, 0, 0, 0}, 200, 10, "PNG: 200 x 10 pixels is over the limit (100 x 65535, 268435456 pixels)"},
        {{0, 0, 1999, 0, 0}, 200, 10, "PNG: 200 x 10 pixels is over the limit (65535 x 65535, 1999 pixels)"},
        {{0, 0, 0, 0, 5999}, 200, 10, "PNG: 6000 bytes of pictures is over the limit of 5999"},
        {{}, 0x7FFFFFFF, 0x7FFFFFFF, "PNG: 2147483647 x 2147483647 pixels is over the limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        f.width = c.width;
        f.height = c.height;
        PngFixture header = f;
        header.width = 200;
        header.height = 10;
        Bytes file = header.bytes();  // the pixels of 200 x 10, the size the case claims
        for (int k = 0; k < 4; ++k) {
            file[16 + size_t(k)] = uint8_t(c.width >> (24 - 8 * k));
            file[20 + size_t(k)] = uint8_t(c.height >> (24 - 8 * k));
        }
        const uint32_t crc = crc32Of(file.data() + 12, 17);
        for (int k = 0; k < 4; ++k) file[29 + size_t(k)] = uint8_t(crc >> (24 - 8 * k));
        Reader reader = readerOverMemory(file);
        ASSERT_EQ(pw_reader_set_limits(reader.get(), &c.limits), PW_OK);
        pw_info info{};
        EXPECT_EQ(pw_reader_info(reader.get(), &info), PW_ERROR_LIMIT);
        const std::string reason = pw_reader_error(reader.get());
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
        pw_image* made = nullptr;
        EXPECT_EQ(pw_reader_next(reader.get(), &made, nullptr), PW_ERROR_LIMIT);
        EXPECT_EQ(made, nullptr);
    }
    // Within the limits, the same file decodes.
    f.width = 200;
    f.height = 10;
    EXPECT_EQ(decodeOne(f.bytes()), expectedFrame(f));
}

struct CallbackInput {
    const Bytes* bytes;
    size_t at = 0;
};

int64_t readSome(void* user, void* buffer, size_t size) {
    auto* in = static_cast<CallbackInput*>(user);
    const size_t n = std::min<size_t>({size, in->bytes->size() - in->at, 1000});  // small reads
    std::memcpy(buffer, in->bytes->data() + in->at, n);
    in->at += n;
    return int64_t(n);
}

TEST(CorePngReader, MemoryPathAndCallbacksGiveTheSamePicture) {
    const PngFixture f = patterned(6, 16, 300, 40, true);
    const Bytes file = f.bytes();
    Scratch folder;
    const std::string path = folder.file("in.png");
    writeFile(path, file);
    Reader fromMemory = readerOverMemory(file);
    const std::vector<Frame> memory = decodeAll(fromMemory.get());
    ASSERT_EQ(memory.size(), 1u);
    EXPECT_EQ(memory[0], expectedFrame(f));
    Reader fromPath = readerOverPath(path);
    EXPECT_EQ(decodeAll(fromPath.get()), memory);
    CallbackInput input{&file};
    const pw_read_callbacks callbacks{readSome, nullptr};
    Reader fromCallbacks = newReader();
    ASSERT_EQ(pw_reader_set_callbacks(fromCallbacks.get(), &callbacks, &input), PW_OK);
    EXPECT_EQ(decodeAll(fromCallbacks.get()), memory);
    // Back to the start, the picture comes again.
    ASSERT_EQ(pw_reader_rewind(fromPath.get()), PW_OK);
    EXPECT_EQ(decodeAll(fromPath.get()), memory);
}

struct Reports {
    std::vector<std::pair<uint64_t, uint64_t>> seen;
    size_t stopAt = SIZE_MAX;
};

int noteProgress(void* user, uint64_t done, uint64_t total) {
    auto* reports = static_cast<Reports*>(user);
    reports->seen.emplace_back(done, total);
    return reports->seen.size() >= reports->stopAt ? 1 : 0;
}

// Rows are told in bands up to the whole (the passes of an interlaced file in turn);
// a stop asked for ends the decoding with the place it stopped.
TEST(CorePngReader, ProgressTellsTheRowsAndCanStopThem) {
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "plain");
        const Bytes file = patterned(2, 8, 10, 300, interlaced).bytes();
        Reports reports;
        Reader reader = readerOverMemory(file);
        ASSERT_EQ(pw_reader_set_progress(reader.get(), noteProgress, &reports), PW_OK);
        EXPECT_EQ(decodeAll(reader.get()).size(), 1u);
        ASSERT_GE(reports.seen.size(), 2u);
        const uint64_t total = interlaced ? 7 * 300 : 300;
        const size_t rowReports = reports.seen.size() - 1;  // the last is the reader's, of frames
        for (size_t k = 0; k + 1 < rowReports; ++k) EXPECT_LT(reports.seen[k].first, reports.seen[k + 1].first);
        EXPECT_EQ(reports.seen[rowReports - 1], std::make_pair(total, total));
        EXPECT_EQ(reports.seen[0], std::make_pair(uint64_t{64}, total));
        Reports stopping;
        stopping.stopAt = 2;
        Reader stopped = readerOverMemory(file);
        ASSERT_EQ(pw_reader_set_progress(stopped.get(), noteProgress, &stopping), PW_OK);
        pw_image* made = nullptr;
        EXPECT_EQ(pw_reader_next(stopped.get(), &made, nullptr), PW_ERROR_CANCELLED);
        Image image(made);
        EXPECT_EQ(stopping.seen.size(), 2u);
        EXPECT_EQ(std::string(pw_reader_error(stopped.get())),
                  interlaced ? "PNG: cancelled at row 127 of 300 in pass 1 of 7" : "PNG: cancelled at row 127 of 300");
    }
}

// A stop asked for leaves the rows decoded before it in the new image, as a cut does:
// the first band of 64 rows is there (in the first pass, its eighth rows and columns),
// the rest of the picture black.
TEST(CorePngReader, AStoppedReadLeavesTheRowsDecodedSoFar) {
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "plain");
        const PngFixture f = patterned(3, 8, 10, 300, interlaced);
        const Bytes file = f.bytes();
        const Frame whole = expectedFrame(f);
        Reports stopping;
        stopping.stopAt = 1;
        Reader reader = readerOverMemory(file);
        ASSERT_EQ(pw_reader_set_progress(reader.get(), noteProgress, &stopping), PW_OK);
        pw_image* made = nullptr;
        ASSERT_EQ(pw_reader_next(reader.get(), &made, nullptr), PW_ERROR_CANCELLED);
        Image image(made);
        ASSERT_NE(made, nullptr) << "no partial picture";
        const Frame got = frameOf(made, 0);
        EXPECT_EQ(got.palette, whole.palette);
        for (uint32_t y = 0; y < 300; ++y)
            for (uint32_t x = 0; x < 10; ++x) {
                const bool decoded = y < 64 && (!interlaced || (x % 8 == 0 && y % 8 == 0));
                const size_t p = size_t(y) * 10 + x;
                ASSERT_EQ(got.pixels[p], decoded ? whole.pixels[p] : 0) << "at " << x << "," << y;
            }
    }
}

// The chunks after the pixels are read up to IEND. The picture is whole in the image
// whatever follows; what libpng only warns of (a damaged ancillary chunk, image data
// past the end of the stream, bytes after IEND) leaves the read a success, as Pillow
// takes it, and what libpng gives up on fails it: the data ending before IEND, and a
// chunk it cannot pass (IEND's CRC, a broken chunk header).
TEST(CorePngReader, TheChunksAfterThePixelsAreCheckedWithThePictureKept) {
    const PngFixture f = patterned(2, 8, 20, 20);
    const Bytes good = f.bytes();
    const Bytes pixels(good.begin(), good.end() - 12);  // IEND is the last 12 bytes
    auto then = [&pixels](std::initializer_list<std::pair<const char*, Bytes>> chunks) {
        Bytes out = pixels;
        for (const auto& [type, data] : chunks) putChunk(out, type, data);
        return out;
    };
    Bytes badText = then({{"tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'}}});
    badText.back() ^= 1;
    putChunk(badText, "IEND", {});
    Bytes badIend = good;
    badIend.back() ^= 1;
    Bytes afterIend = good;
    afterIend.insert(afterIend.end(), 30, 0xAB);
    const struct Case {
        const char* name;
        Bytes file;
        pw_result next;
        const char* reason;  // how it starts
    } cases[] = {
        {"an ancillary chunk with a bad CRC", badText, PW_OK, ""},
        {"image data past the stream's end", then({{"IDAT", {1, 2, 3}}, {"IEND", {}}}), PW_OK, ""},
        {"bytes after IEND", afterIend, PW_OK, ""},
        {"no IEND", pixels, PW_ERROR_TRUNCATED, "PNG: the data ends early after the last row"},
        {"a cut inside IEND", Bytes(good.begin(), good.end() - 5), PW_ERROR_TRUNCATED,
         "PNG: the data ends early after the last row"},
        {"IEND with a bad CRC", badIend, PW_ERROR_CORRUPT, "PNG: IEND: CRC error after the last row"},
        {"a broken chunk header", then({{"a#c!", {}}}), PW_ERROR_CORRUPT, "PNG: "},
    };
    std::vector<std::string> paths;
    Scratch folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reader reader = readerOverMemory(c.file);
        pw_image* made = nullptr;
        EXPECT_EQ(pw_reader_next(reader.get(), &made, nullptr), c.next);
        Image image(made);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(frameOf(made, 0), expectedFrame(f)) << "the whole picture";
        const std::string reason = pw_reader_error(reader.get());
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
        EXPECT_EQ(reason.empty(), c.next == PW_OK) << reason;
        paths.push_back(folder.file("after" + std::to_string(paths.size()) + ".png"));
        writeFile(paths.back(), c.file);
    }
    if (!pwtest::havePillow()) return;
    const std::vector<pwtest::PillowPicture> pillow = pwtest::pillowDecode(paths);
    for (size_t k = 0; k < paths.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        ASSERT_TRUE(pillow[k].ok) << "Pillow shows each picture whole";
        EXPECT_EQ(pillow[k].rgb, expectedFrame(f).pixels);
    }
}

// The image data after the last row is passed over by its chunks' lengths, not
// inflated (libpng inflates at most the piece it holds when the rows end): a stream that
// goes on for far more than that piece, in the rows' chunk or in damaged IDAT chunks
// after it, leaves the picture whole and the read a success; the chunks after the image
// data are still checked up to IEND.
TEST(CorePngReader, TheImageDataAfterTheLastRowIsPassedOverUninflated) {
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "plain");
        const PngFixture f = patterned(2, 8, 5, 3, interlaced);
        const Bytes good = f.bytes();
        const Bytes head(good.begin(), good.begin() + 33);  // the signature and IHDR
        // The rows, then a quarter mebibyte that does not compress, in one stream.
        Bytes raw = f.raw();
        uint32_t noise = 1;
        for (int k = 0; k < (1 << 18); ++k) raw.push_back(uint8_t((noise = noise * 1103515245u + 12345u) >> 24));
        Bytes z(compressBound(static_cast<uLong>(raw.size())));
        uLongf zSize = static_cast<uLongf>(z.size());
        ASSERT_EQ(compress(z.data(), &zSize, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
        z.resize(zSize);
        auto file = [&head](std::initializer_list<std::pair<const char*, Bytes>> chunks, size_t damaged = SIZE_MAX) {
            Bytes out = head;
            size_t k = 0;
            for (const auto& [type, data] : chunks) {
                putChunk(out, type, data);
                if (k++ == damaged) out.back() ^= 1;
            }
            return out;
        };
        const Bytes rows(z.begin(), z.begin() + 40), rest(z.begin() + 40, z.end());
        const Bytes split = file({{"IDAT", rows}, {"IDAT", rest}, {"IEND", {}}});
        const struct Case {
            const char* name;
            Bytes file;
            pw_result next;
            const char* reason;  // how it starts
        } cases[] = {
            {"data after the rows", file({{"IDAT", z}, {"IEND", {}}}), PW_OK, ""},
            {"data in a later IDAT", split, PW_OK, ""},
            {"a damaged IDAT after the rows", file({{"IDAT", rows}, {"IDAT", rest}, {"IEND", {}}}, 1), PW_OK, ""},
            {"the data cut inside the image data", Bytes(split.begin(), split.end() - 1000), PW_ERROR_TRUNCATED,
             "PNG: the data ends early after the last row"},
            {"a damaged IEND after the image data", file({{"IDAT", z}, {"tEXt", {'a', 0, 'b'}}, {"IEND", {}}}, 2),
             PW_ERROR_CORRUPT, "PNG: IEND: CRC error after the last row"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Reader reader = readerOverMemory(c.file);
            pw_image* made = nullptr;
            EXPECT_EQ(pw_reader_next(reader.get(), &made, nullptr), c.next);
            Image image(made);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(frameOf(made, 0), expectedFrame(f)) << "the whole picture";
            const std::string reason = pw_reader_error(reader.get());
            EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
            EXPECT_EQ(reason.empty(), c.next == PW_OK) << reason;
        }
    }
}

// An indexed PNG filled into an RGB image gives its colours through its palette.
TEST(CorePngReader, AnIndexedFileFillsAnRgbImageWithItsColours) {
    const PngFixture f = patterned(3, 4, 9, 3);
    const Bytes file = f.bytes();
    Reader reader = readerOverMemory(file);
    pw_image* rgb = nullptr;
    ASSERT_EQ(pw_image_create(&rgb, PW_PIXELS_RGB, 9, 3), PW_OK);
    Image owner(rgb);
    ASSERT_EQ(pw_reader_next(reader.get(), &rgb, nullptr), PW_OK) << pw_reader_error(reader.get());
    const Frame expected = expectedFrame(f);
    for (size_t p = 0; p < 27; ++p) {
        const pw_color c = f.plte[expected.pixels[p]];
        const uint8_t* got = pw_image_const_pixels(rgb) + 3 * p;
        ASSERT_EQ((pw_color{got[0], got[1], got[2]}), c) << p;
    }
}

Bytes writeWithCore(const pw_image* image) {
    pw_writer* made = nullptr;
    EXPECT_EQ(pw_writer_create(&made, PW_FORMAT_PNG), PW_OK);
    Writer writer(made);
    EXPECT_EQ(pw_writer_set_memory(made), PW_OK);
    EXPECT_EQ(pw_writer_add(made, image, 0), PW_OK) << pw_writer_error(made);
    EXPECT_EQ(pw_writer_finish(made), PW_OK) << pw_writer_error(made);
    const void* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(pw_writer_memory(made, &data, &size), PW_OK);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return Bytes(bytes, bytes + size);
}

// The same picture and palette in the kit's active buffer and in a core image: the two
// writers make the same bytes, at each depth, for small pictures and for ones large
// enough that a sample of their rows chooses the compression, and for a palette
// shorter than the values used (black past it).
TEST(CorePngWriter, IndexedFilesAreTheKitsOwnBytes) {
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const struct Case {
        const char* name;
        uint16_t w, h, colours;
        uint8_t (*pixel)(int x, int y);
    } cases[] = {
        {"two values", 37, 11, 256, [](int x, int y) { return uint8_t((x * 7 + y * 3) % 2); }},
        {"three values", 37, 11, 256, [](int x, int y) { return uint8_t((x * 7 + y * 3) % 3); }},
        {"sixteen values", 37, 11, 256, [](int x, int y) { return uint8_t((x * 7 + y * 3) % 16); }},
        {"seventeen values", 37, 11, 256, [](int x, int y) { return uint8_t((x * 7 + y * 3) % 17); }},
        {"a single value", 5, 4, 256, [](int, int) { return uint8_t(0); }},
        {"flat", 400, 300, 256, [](int x, int y) { return uint8_t((x / 50 * 7 + y / 40 * 13) % 200); }},
        {"dithered", 400, 300, 256,
         [](int x, int y) { return uint8_t(((x + y) / 3 + kBayer[y & 3][x & 3]) / 16 * 16); }},
        {"a short palette", 64, 20, 10, [](int x, int y) { return uint8_t((x + y) % 40); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pw_image* made = nullptr;
        ASSERT_EQ(pw_image_create(&made, PW_PIXELS_INDEXED, c.w, c.h), PW_OK);
        Image image(made);
        std::vector<uint8_t> values;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) values.push_back(pw_image_pixels(made)[size_t(y) * c.w + size_t(x)] = c.pixel(x, y));
        std::vector<std::array<uint8_t, 3>> colours;
        std::vector<pw_color> palette;
        for (uint16_t i = 0; i < c.colours; ++i) {  // distinct: i, 255 - i, 7i
            colours.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
            palette.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
        }
        ASSERT_EQ(pw_image_set_palette(made, palette.data(), c.colours), PW_OK);
        const Bytes kit = kitPngFile(c.w, c.h, values, colours);
        ASSERT_FALSE(kit.empty()) << "the kit wrote nothing";
        const Bytes core = writeWithCore(made);
        EXPECT_EQ(core, kit);
        // Read back: the same indices, and a palette of the highest one used and one.
        const Frame back = decodeOne(core);
        EXPECT_EQ(back.pixels, frameOf(made, 0).pixels);
        const uint8_t highest = *std::max_element(back.pixels.begin(), back.pixels.end());
        ASSERT_EQ(back.palette.size(), highest + 1u);
        for (size_t i = 0; i < back.palette.size(); ++i)
            EXPECT_EQ(back.palette[i], i < palette.size() ? palette[i] : pw_color{}) << i;
    }
}

// 8-bit true colour, read back exactly by the core and by Pillow.
TEST(CorePngWriter, RgbImagesComeBackExactly) {
    pw_image* made = nullptr;
    const uint32_t w = 61, h = 23;
    ASSERT_EQ(pw_image_create(&made, PW_PIXELS_RGB, w, h), PW_OK);
    Image image(made);
    uint32_t seed = 5;
    for (size_t i = 0; i < size_t(w) * h * 3; ++i) pw_image_pixels(made)[i] = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    const Bytes file = writeWithCore(made);
    ASSERT_GT(file.size(), 26u);
    EXPECT_EQ(file[24], 8) << "bit depth";
    EXPECT_EQ(file[25], 2) << "true colour";
    Reader reader = readerOverMemory(file);
    pw_info info{};
    ASSERT_EQ(pw_reader_info(reader.get(), &info), PW_OK);
    EXPECT_EQ(info.bits_per_pixel, 24u);
    const Frame back = decodeOne(file);
    EXPECT_EQ(back, frameOf(made, 0));
    if (!pwtest::havePillow()) return;
    Scratch folder;
    const std::string path = folder.file("rgb.png");
    writeFile(path, file);
    const pwtest::PillowPicture pillow = pwtest::pillowDecode({path}).front();
    ASSERT_TRUE(pillow.ok);
    EXPECT_EQ(pillow.rgb, back.pixels);
}

// The file a writer at this effort makes of image.
Bytes writeAtEffort(const pw_image* image, int effort) {
    pw_writer* made = nullptr;
    EXPECT_EQ(pw_writer_create(&made, PW_FORMAT_PNG), PW_OK);
    Writer writer(made);
    EXPECT_EQ(pw_writer_set_effort(made, effort), PW_OK);
    EXPECT_EQ(pw_writer_set_memory(made), PW_OK);
    EXPECT_EQ(pw_writer_add(made, image, 0), PW_OK) << pw_writer_error(made);
    EXPECT_EQ(pw_writer_finish(made), PW_OK) << pw_writer_error(made);
    const void* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(pw_writer_memory(made, &data, &size), PW_OK);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return Bytes(bytes, bytes + size);
}

// The picture's colours, three bytes a pixel, top row first.
std::vector<uint8_t> coloursOf(const Frame& f) {
    if (f.kind == PW_PIXELS_RGB) return f.pixels;
    std::vector<uint8_t> rgb;
    for (uint8_t i : f.pixels) {
        const pw_color c = i < f.palette.size() ? f.palette[i] : pw_color{};
        rgb.insert(rgb.end(), {c.red, c.green, c.blue});
    }
    return rgb;
}

// Each depth and colour type the writer chooses, small (the whole picture its own trial)
// and large (a sample of rows chooses), at both efforts: the core (libpng) reads back the
// same indices or colours, Pillow and ffmpeg the same colours.
TEST(CorePngWriter, EveryEffortDecodesToThePictureInLibpngPillowAndFfmpeg) {
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const struct Case {
        const char* name;
        pw_pixels kind;
        uint32_t w, h;
        uint8_t (*value)(uint32_t x, uint32_t y, int channel);
    } cases[] = {
        {"1 bit", PW_PIXELS_INDEXED, 37, 11, [](uint32_t x, uint32_t y, int) { return uint8_t((x * 7 + y * 3) % 2); }},
        {"2 bits", PW_PIXELS_INDEXED, 33, 9, [](uint32_t x, uint32_t y, int) { return uint8_t((x + y / 2) % 4); }},
        {"4 bits", PW_PIXELS_INDEXED, 61, 17, [](uint32_t x, uint32_t y, int) { return uint8_t((x * y) % 13); }},
        {"8 bits, dithered, large", PW_PIXELS_INDEXED, 400, 300,
         [](uint32_t x, uint32_t y, int) { return uint8_t(((x + y) / 3 + kBayer[y & 3][x & 3]) / 16 * 16); }},
        {"8 bits, flat, large", PW_PIXELS_INDEXED, 512, 300,
         [](uint32_t x, uint32_t y, int) { return uint8_t((x / 50 * 7 + y / 40 * 13) % 200); }},
        {"true colour, noise", PW_PIXELS_RGB, 29, 13,
         [](uint32_t x, uint32_t y, int c) { return uint8_t((x * 2654435761u + y * 40503u + uint32_t(c) * 977u) >> 7); }},
        {"true colour, shaded, large", PW_PIXELS_RGB, 300, 280,
         [](uint32_t x, uint32_t y, int c) { return uint8_t(c == 0 ? x : c == 1 ? y : (x * y) >> 8); }},
    };
    Scratch folder;
    for (const Case& c : cases) {
        pw_image* made = nullptr;
        ASSERT_EQ(pw_image_create(&made, c.kind, c.w, c.h), PW_OK);
        Image image(made);
        const int channels = c.kind == PW_PIXELS_RGB ? 3 : 1;
        for (uint32_t y = 0; y < c.h; ++y)
            for (uint32_t x = 0; x < c.w; ++x)
                for (int ch = 0; ch < channels; ++ch)
                    pw_image_pixels(made)[size_t(y) * pw_image_stride(made) + x * channels + ch] = c.value(x, y, ch);
        std::vector<pw_color> palette;
        for (int i = 0; i < 256; ++i) palette.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
        if (c.kind == PW_PIXELS_INDEXED) {
            ASSERT_EQ(pw_image_set_palette(made, palette.data(), 256), PW_OK);
        }
        const Frame original = frameOf(made, 0);
        for (int effort : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + ", effort " + std::to_string(effort));
            const Bytes file = writeAtEffort(made, effort);
            const Frame back = decodeOne(file);
            EXPECT_EQ(back.pixels, original.pixels);
            const std::vector<uint8_t> colours = coloursOf(original);
            EXPECT_EQ(coloursOf(back), colours);
            const std::string path = folder.file("effort.png");
            writeFile(path, file);
            if (pwtest::havePillow()) {
                const pwtest::PillowPicture pillow = pwtest::pillowDecode({path}).front();
                ASSERT_TRUE(pillow.ok);
                EXPECT_EQ(pillow.rgb, colours) << "Pillow";
            }
            if (pwtest::flic::haveFfmpeg()) {
                EXPECT_EQ(pwtest::flic::ffmpegRawVideo(path, "rgb24"), colours) << "ffmpeg";
            }
        }
    }
}

// The bytes of a PNG file's IDAT chunks, together.
size_t idatBytes(const Bytes& file) {
    size_t total = 0;
    for (size_t at = 8; at + 12 <= file.size();) {
        const size_t n = size_t{file[at]} << 24 | size_t{file[at + 1]} << 16 | size_t{file[at + 2]} << 8 | file[at + 3];
        if (std::memcmp(&file[at + 4], "IDAT", 4) == 0) total += n;
        at += 12 + n;
    }
    return total;
}

// zlib 9 over the unfiltered rows of an 8-bit indexed picture: Pillow's optimize.
size_t zlibBestUnfiltered(const pw_image* image) {
    Bytes rows;
    for (uint32_t y = 0; y < pw_image_height(image); ++y) {
        const uint8_t* row = pw_image_const_pixels(image) + size_t{y} * pw_image_stride(image);
        rows.push_back(0);
        rows.insert(rows.end(), row, row + pw_image_width(image));
    }
    Bytes out(compressBound(static_cast<uLong>(rows.size())));
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    z.next_in = rows.data();
    z.avail_in = static_cast<uInt>(rows.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    deflateEnd(&z);
    return z.total_out;
}

// A small 8-bit picture is its own trial, and the trials stop a stream once it is longer
// than the best: whatever wins, up to 16 KiB of rows the default's stream is never longer
// than zlib 9's over the plain rows (past that, zlib 9 is left to effort 1, whose stream
// is never longer than it), and effort 1's never longer than the default's.
TEST(CorePngWriter, ASmallPicturesStreamIsNoLongerThanZlibsBestNorEffortOnesThanTheDefaults) {
    const struct Case {
        const char* name;
        uint32_t w, h;
        uint8_t (*value)(uint32_t x, uint32_t y);
    } cases[] = {
        {"distant repeats", 371, 150, [](uint32_t x, uint32_t y) { return uint8_t((x % 53) * 3 + (y / 9) % 5); }},
        {"shaded", 127, 64, [](uint32_t x, uint32_t y) { return uint8_t(x + y * 2); }},
        {"noise", 90, 70, [](uint32_t x, uint32_t y) { return uint8_t((x * 2654435761u ^ y * 40503u) >> 9); }},
        {"flat", 200, 100, [](uint32_t x, uint32_t y) { return uint8_t(x / 40 + y / 25 * 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pw_image* made = nullptr;
        ASSERT_EQ(pw_image_create(&made, PW_PIXELS_INDEXED, c.w, c.h), PW_OK);
        Image image(made);
        for (uint32_t y = 0; y < c.h; ++y)
            for (uint32_t x = 0; x < c.w; ++x) pw_image_pixels(made)[size_t(y) * pw_image_stride(made) + x] = c.value(x, y);
        pw_color palette[256] = {};
        palette[255] = {255, 255, 255};
        ASSERT_EQ(pw_image_set_palette(made, palette, 256), PW_OK);
        const size_t byDefault = idatBytes(writeAtEffort(made, 0)), byEffortOne = idatBytes(writeAtEffort(made, 1));
        if (size_t{c.w} * c.h <= 16384) {
            EXPECT_LE(byDefault, zlibBestUnfiltered(made));
        }
        EXPECT_LE(byEffortOne, zlibBestUnfiltered(made));
        EXPECT_LE(byEffortOne, byDefault);
    }
}

// Effort is 0 or 1, and set before the picture.
TEST(CorePngWriter, EffortIsRefusedOutOfRangeAndAfterThePicture) {
    pw_image* made = nullptr;
    ASSERT_EQ(pw_image_create(&made, PW_PIXELS_INDEXED, 4, 4), PW_OK);
    Image image(made);
    pw_writer* w = nullptr;
    ASSERT_EQ(pw_writer_create(&w, PW_FORMAT_PNG), PW_OK);
    Writer writer(w);
    EXPECT_EQ(pw_writer_set_effort(nullptr, 1), PW_ERROR_ARGUMENT);
    for (int bad : {-1, 2}) EXPECT_EQ(pw_writer_set_effort(w, bad), PW_ERROR_ARGUMENT) << bad;
    ASSERT_EQ(pw_writer_set_memory(w), PW_OK);
    ASSERT_EQ(pw_writer_add(w, made, 0), PW_OK);
    EXPECT_EQ(pw_writer_set_effort(w, 1), PW_ERROR_STATE);
}

int failingWrite(void*, const void*, size_t) { return -1; }

TEST(CorePngWriter, RefusesASecondPictureNoPictureAndAFailedOutput) {
    pw_image* made = nullptr;
    // Random values, more bytes than the writer gathers before it first writes out.
    ASSERT_EQ(pw_image_create(&made, PW_PIXELS_INDEXED, 600, 600), PW_OK);
    Image image(made);
    uint32_t seed = 9;
    for (size_t i = 0; i < 600 * 600; ++i) pw_image_pixels(made)[i] = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    pw_writer* w = nullptr;
    ASSERT_EQ(pw_writer_create(&w, PW_FORMAT_PNG), PW_OK);
    Writer twice(w);
    ASSERT_EQ(pw_writer_set_memory(w), PW_OK);
    ASSERT_EQ(pw_writer_add(w, made, 0), PW_OK);
    EXPECT_EQ(pw_writer_add(w, made, 0), PW_ERROR_STATE);
    ASSERT_EQ(pw_writer_create(&w, PW_FORMAT_PNG), PW_OK);
    Writer none(w);
    ASSERT_EQ(pw_writer_set_memory(w), PW_OK);
    EXPECT_EQ(pw_writer_finish(w), PW_ERROR_STATE);
    ASSERT_EQ(pw_writer_create(&w, PW_FORMAT_PNG), PW_OK);
    Writer failing(w);
    ASSERT_EQ(pw_writer_set_callback(w, failingWrite, nullptr), PW_OK);
    EXPECT_EQ(pw_writer_add(w, made, 0), PW_ERROR_WRITE);
    EXPECT_STREQ(pw_writer_error(w), "PNG: writing failed");
    EXPECT_EQ(pw_writer_finish(w), PW_ERROR_WRITE);
}

}  // namespace
