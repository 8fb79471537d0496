// SPDX-License-Identifier: MIT
// The core's GIF reader and writer against the kit's: GIFs made here with giflib (and the
// fuzzers' kept GIFs) composed by both into the same screens, entries and delays; the
// writer's bytes equal to the kit's writer's for the same frames; round trips; broken,
// cut and over-limit files; every kind of input; a cancelled write.
#include <gif_lib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "core_helpers.h"
#include "gif_kit_reference.h"

namespace {

namespace fs = std::filesystem;
using coretest::Frame;
using Palette = std::vector<pw_color>;

// --- GIFs made with giflib ----------------------------------------------------------

struct FrameRecipe {
    // The place is in screen coordinates, and the rectangle is expected to lie inside the screen.
    // RefusesBrokenFilesWithTheirReasons breaks this on purpose: 40 + 30 = 70 on a screen 64 wide.
    int left, top, width, height;
    std::function<uint8_t(int, int)> index;  // the frame's pixel (x, y), frame-relative
    Palette local = {};                      // none: the global table
    int disposal = DISPOSAL_UNSPECIFIED;
    // Index 0 can be the transparent one, as in the last frame of disposalsRecipe, so "none" is a
    // negative value and putFrame tests for >= 0.
    int transparent = NO_TRANSPARENT_COLOR;
    int delay = 0;  // hundredths
    bool interlace = false;
};

struct GifRecipe {
    int width, height;
    Palette global;
    int background = 0;
    std::vector<FrameRecipe> frames;
};

// giflib's output callback. UserData is the vector that makeGif hands to EGifOpen, and returning
// the full count tells giflib that the write succeeded; a smaller number would count as a failure.
int appendBytes(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

// giflib takes tables of a power of two entries: the rest black.
ColorMapObject* mapOf(const Palette& colors) {
    // Three colours give a table of 4 with a black last entry, and 16 stay 16. The caller owns the
    // map and frees it with GifFreeMapObject.
    int size = 2;
    while (size < int(colors.size())) size *= 2;
    ColorMapObject* map = GifMakeMapObject(size, nullptr);
    for (int i = 0; i < size; ++i) {
        const pw_color c = i < int(colors.size()) ? colors[size_t(i)] : pw_color{0, 0, 0};
        map->Colors[i] = {c.red, c.green, c.blue};
    }
    return map;
}

// Writes one frame in the order the format asks for: the graphics control extension applies to the
// image after it, so it must go out before the descriptor, and the pixel rows follow. A frame with
// no delay, disposal or transparent index gets no extension at all.
void putFrame(GifFileType* gif, const FrameRecipe& f) {
    if (f.delay || f.disposal || f.transparent >= 0) {
        const GraphicsControlBlock control{f.disposal, false, f.delay, f.transparent};
        GifByteType ext[4];
        EGifGCBToExtension(&control, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    ColorMapObject* local = f.local.empty() ? nullptr : mapOf(f.local);
    // giflib keeps the last local table in its handle. Dropping it here stops a frame that uses
    // the global table from taking over the one of the frame before, and the null keeps the freed
    // map from being used again.
    if (gif->Image.ColorMap) GifFreeMapObject(gif->Image.ColorMap);
    gif->Image.ColorMap = nullptr;
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, local);
    std::vector<GifPixelType> row(size_t(f.width));
    // giflib stores rows in the order it is given them, so the interlacing is done here. For 30
    // rows the passes give 0, 8, 16, 24; then 4, 12, 20, 28; then 2, 6 and on to 26; then the odd
    // rows: 4 + 4 + 7 + 15 = 30.
    const int first[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < (f.interlace ? 4 : 1); ++pass)
        for (int y = f.interlace ? first[pass] : 0; y < f.height; y += f.interlace ? step[pass] : 1) {
            // The index is asked for by the row's place in the picture, not by its turn in the
            // file, so interlacing changes the order of the data and not what is shown.
            for (int x = 0; x < f.width; ++x) row[size_t(x)] = f.index(x, y);
            EGifPutLine(gif, row.data(), f.width);
        }
    if (local) GifFreeMapObject(local);
}

// Runs giflib's calls in their required order: open, version, screen, frames, close. The calls in
// between are not checked, so a recipe that giflib turns down shows up in the tests that read the
// result.
std::vector<uint8_t> makeGif(const GifRecipe& recipe) {
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, appendBytes, &error);
    EXPECT_NE(gif, nullptr);
    // Asks for GIF89a, the version that has the graphics control extension putFrame writes.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = recipe.global.empty() ? nullptr : mapOf(recipe.global);
    EGifPutScreenDesc(gif, recipe.width, recipe.height, 8, recipe.background, global);
    for (const FrameRecipe& f : recipe.frames) putFrame(gif, f);
    // Closing writes the trailer and frees the handle, so the bytes are complete only from here
    // on. The global map made above is still this function's own and is freed separately.
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    if (global) GifFreeMapObject(global);
    return bytes;
}

Palette ramp(int count, uint8_t green, uint8_t blue) {
    Palette p;
    // Red runs evenly from 0 to 255: a count of 4 gives 0, 85, 170, 255. The divisor is held at 1
    // or more so that a single colour does not divide by zero.
    for (int i = 0; i < count; ++i) p.push_back({uint8_t(i * 255 / std::max(count - 1, 1)), green, blue});
    return p;
}

// Five frames over a 64 x 48 screen: every disposal, transparent indices, local tables,
// an interlaced frame, frames inside the screen, and delays (0 among them). The pixels
// are noisy enough that each frame's data takes several sub-blocks.
constexpr int kW = 64, kH = 48;

// A fixed pattern instead of a random one, so a given pixel has the same value in each run. The
// result is below n: noise(1, 2, 16) is 7 + 26 + 10 + 3 = 46, and 46 % 16 = 14.
uint8_t noise(int x, int y, int n) { return uint8_t(uint32_t(x * 7 + y * 13 + x * y * 5 + (x ^ y)) % uint32_t(n)); }

GifRecipe disposalsRecipe() {
    // Other tests lean on this recipe's shape: its five frames, its 16 global colours, and the
    // interlaced frame at index 2. Changing any of these means changing the cuts, the limits and
    // the counts they expect.
    GifRecipe s{kW, kH, ramp(16, 10, 20), 3, {}};
    s.frames.push_back({0, 0, kW, kH, [](int x, int y) { return noise(x, y, 16); }});
    s.frames.back().delay = 7;
    // Index 4 is transparent and lies on the diagonals, so the first frame shows through. As this
    // frame restores what was there before it, the third is composed over the first frame's
    // screen, not over this one.
    s.frames.push_back({4, 2, 30, 20, [](int x, int y) { return uint8_t((x + y) % 5 == 0 ? 4 : noise(x, y, 8)); },
                        ramp(8, 200, 0), DISPOSE_PREVIOUS, 4, 0});
    s.frames.push_back({10,
                        5,
                        40,
                        30,
                        [](int x, int y) { return uint8_t(x % 3 == 0 ? 1 : noise(y, x, 16)); },
                        {},
                        DISPOSE_BACKGROUND,
                        1,
                        25,
                        true});
    s.frames.push_back(
        {2, 1, 60, 44, [](int x, int y) { return noise(x + 3, y, 4); }, ramp(4, 90, 255), DISPOSE_DO_NOT, 3, 3});
    // Odd columns are transparent and even ones take colour 9, so half of this picture is what the
    // fourth frame left. A wrong disposal there would show in the odd columns.
    s.frames.push_back(
        {0, 0, kW, kH, [](int x, int) { return uint8_t(x % 2 ? 0 : 9); }, {}, DISPOSAL_UNSPECIFIED, 0, 4});
    return s;
}

// Two frames: the whole screen in 256 colours, then its left half in 256 others.
GifRecipe tooManyColoursRecipe() {
    GifRecipe s{32, 16, ramp(256, 0, 0), 0, {}};
    Palette other;
    for (int i = 0; i < 256; ++i) other.push_back({uint8_t(i), 1, 1});
    // 512 pixels over 256 indices: the value wraps, so the lower eight rows repeat the upper
    // eight. After the second frame the right half still shows 128 of these colours, beside 256
    // new ones with a green of 1, which makes 384 on one screen.
    s.frames.push_back({0, 0, 32, 16, [](int x, int y) { return uint8_t(y * 32 + x); }});
    s.frames.push_back({0, 0, 16, 16, [](int x, int y) { return uint8_t(y * 16 + x); }, other});
    return s;
}

// Forty frames from a fixed seed over a 24 x 16 screen: small rectangles anywhere, local
// tables drawn from 200 colours, every disposal and transparency, so that colours leave
// the screen, come back, and give their entries to others.
GifRecipe comingAndGoingRecipe() {
    // The standard fixes the numbers that mt19937 gives for a seed, but not those of the library's
    // distributions. Taking a remainder in upTo keeps the forty frames the same on every platform.
    std::mt19937 random(20270103);
    const auto upTo = [&](int n) { return int(random() % uint32_t(n)); };
    GifRecipe s{24, 16, ramp(8, 40, 40), 2, {}};
    for (int k = 0; k < 40; ++k) {
        FrameRecipe f;
        f.left = upTo(20);
        f.top = upTo(12);
        // The size is drawn from what is left after the place, so a frame cannot leave the screen:
        // a left of 19 allows a width of 1 to 5, which ends at 24 at most.
        f.width = 1 + upTo(24 - f.left);
        f.height = 1 + upTo(16 - f.top);
        const int colors = 2 + upTo(30);
        for (int i = 0; i < colors; ++i) {
            const int c = upTo(200);
            // All three channels follow from c, so an equal c in another frame's table is the same
            // colour again, often under another index. Repeats within one table are possible as
            // well.
            f.local.push_back({uint8_t(c), uint8_t(c * 7), uint8_t(255 - c)});
        }
        const int seed = upTo(1000);
        // Captured by value: the recipe calls this long after the loop's variables are gone. The
        // remainder keeps the index inside the local table.
        f.index = [seed, colors](int x, int y) { return uint8_t((x * 3 + y * 5 + seed + x * y) % colors); };
        f.disposal = upTo(4);
        f.transparent = upTo(3) == 0 ? upTo(colors) : NO_TRANSPARENT_COLOR;
        f.delay = upTo(20);
        s.frames.push_back(f);
    }
    return s;
}

// Built from this source file's own path, two folders up, so the source tree must still be where
// it was compiled.
fs::path fuzzGifs() { return fs::path(__FILE__).parent_path().parent_path() / "fuzz_finds" / "gif"; }

// --- the core, through its C interface ----------------------------------------------

coretest::Image newImage(pw_pixels kind, uint32_t width, uint32_t height) {
    pw_image* image = nullptr;
    EXPECT_EQ(pw_image_create(&image, kind, width, height), PW_OK);
    return coretest::Image(image);
}

// Every frame decoded into images of the given kind that the test makes.
std::vector<Frame> decodeInto(pw_reader* reader, pw_pixels kind, pw_result* last = nullptr) {
    pw_info info{};
    std::vector<Frame> frames;
    if (pw_reader_info(reader, &info) != PW_OK) {
        if (last) *last = pw_reader_info(reader, &info);
        return frames;
    }
    for (;;) {
        // A new image for each turn, so that nothing of an earlier frame can stand in for pixels
        // the reader failed to draw. Giving an image at all is what selects the kind of pixels.
        coretest::Image image = newImage(kind, info.width, info.height);
        pw_image* given = image.get();
        uint32_t delay = 0;
        const pw_result result = pw_reader_next(reader, &given, &delay);
        if (result != PW_OK) {
            if (last) *last = result;
            // A frame that breaks off is kept with what was drawn of it and a delay of 0. The list
            // is then one longer than the number of whole frames, which CoreGifCutShort counts on;
            // at a plain end nothing is added.
            if (result == PW_ERROR_TRUNCATED || result == PW_ERROR_CORRUPT)
                frames.push_back(coretest::frameOf(given, 0));
            return frames;
        }
        frames.push_back(coretest::frameOf(given, delay));
    }
}

// An indexed frame's colours, three bytes a pixel.
std::vector<uint8_t> rgbOf(const Frame& f) {
    if (f.kind == PW_PIXELS_RGB) return f.pixels;
    std::vector<uint8_t> rgb;
    for (uint8_t i : f.pixels) {
        // An index past the palette becomes black, so two frames can be compared by colour even
        // when an index has no entry.
        const pw_color c = i < f.palette.size() ? f.palette[i] : pw_color{0, 0, 0};
        rgb.insert(rgb.end(), {c.red, c.green, c.blue});
    }
    return rgb;
}

struct Picture {
    std::vector<uint8_t> pixels;  // width x height indices
    Palette palette;
    uint32_t delayMs;
};

coretest::Image imageOf(const Picture& p, uint32_t width, uint32_t height) {
    coretest::Image image = newImage(PW_PIXELS_INDEXED, width, height);
    // Copied row by row because the image's rows may lie further apart than its width, while the
    // picture's are packed.
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(pw_image_pixels(image.get()) + y * pw_image_stride(image.get()), &p.pixels[y * width], width);
    EXPECT_EQ(pw_image_set_palette(image.get(), p.palette.data(), uint32_t(p.palette.size())), PW_OK);
    return image;
}

std::vector<uint8_t> coreWrite(const std::vector<Picture>& frames, uint32_t width, uint32_t height, uint32_t loops) {
    pw_writer* raw = nullptr;
    EXPECT_EQ(pw_writer_create(&raw, PW_FORMAT_GIF), PW_OK);
    coretest::Writer writer(raw);
    const pw_write_options options{loops, 0};
    EXPECT_EQ(pw_writer_set_options(raw, &options), PW_OK);
    EXPECT_EQ(pw_writer_set_memory(raw), PW_OK);
    for (const Picture& p : frames) {
        coretest::Image image = imageOf(p, width, height);
        EXPECT_EQ(pw_writer_add(raw, image.get(), p.delayMs), PW_OK) << pw_writer_error(raw);
    }
    EXPECT_EQ(pw_writer_finish(raw), PW_OK) << pw_writer_error(raw);
    // The memory is handed out by the writer, so it is copied into a vector before the writer goes
    // at the end of this function.
    const void* data = nullptr;
    size_t size = 0;
    if (pw_writer_memory(raw, &data, &size) != PW_OK) return {};
    return std::vector<uint8_t>(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
}

// --- the kit ------------------------------------------------------------------------

// The kit's frames as the core's: the table's first entries (as many as the core's
// palette has: the rest are black and unused by any pixel).
std::vector<Frame> kitFrames(const std::vector<uint8_t>& bytes, const std::vector<Frame>& like) {
    const coretest::KitGif gif = coretest::kitReadGif(bytes);
    EXPECT_TRUE(gif.opened);
    std::vector<Frame> frames;
    for (size_t k = 0; k < gif.frames.size(); ++k) {
        const coretest::KitGifFrame& kf = gif.frames[k];
        Frame f;
        f.width = uint32_t(gif.width);
        f.height = uint32_t(gif.height);
        f.pixels = kf.values;
        // The kit gives a full table, the core only the entries it needs. Cutting the kit's to the
        // core's length lets the test compare palettes with a plain equality; a frame that the
        // core lacks keeps all 256.
        const size_t entries = k < like.size() ? like[k].palette.size() : 256;
        for (size_t e = 0; e < entries; ++e) f.palette.push_back({kf.table[e][0], kf.table[e][1], kf.table[e][2]});
        f.delayMs = kf.delayMs;
        frames.push_back(f);
    }
    return frames;
}

std::vector<uint8_t> kitWrite(const std::vector<Picture>& frames, uint16_t width, uint16_t height) {
    std::vector<coretest::KitGifPicture> kit;
    for (const Picture& p : frames) {
        // The kit takes hundredths of a second, and the division drops the rest: 123 ms becomes
        // 12.
        coretest::KitGifPicture k{p.pixels, {}, uint16_t(p.delayMs / 10)};
        for (const pw_color& c : p.palette) k.palette.push_back({c.red, c.green, c.blue});
        kit.push_back(k);
    }
    return coretest::kitWriteGif(kit, width, height);
}

// --- the reader ---------------------------------------------------------------------

struct ReadCase {
    std::string name;
    // A function and not the bytes themselves, so each GIF is made or read when its test runs, not
    // while the list of cases is built.
    std::function<std::vector<uint8_t>()> bytes;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class CoreGifMatchesKit : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CoreGifMatchesKit, GivesTheKitsScreensEntriesAndDelays) {
    const std::vector<uint8_t> bytes = GetParam().bytes();
    // 6 bytes of signature and version and 7 of screen descriptor come before anything else, so a
    // GIF that was not made or not found stops here and not in the comparison.
    ASSERT_GT(bytes.size(), 13u);
    coretest::Reader reader = coretest::readerOverMemory(bytes);
    pw_info info{};
    ASSERT_EQ(pw_reader_info(reader.get(), &info), PW_OK) << pw_reader_error(reader.get());
    EXPECT_EQ(info.format, PW_FORMAT_GIF);
    EXPECT_EQ(info.pixels, PW_PIXELS_INDEXED);
    // The delays told before any frame is decoded are those the frames then give.
    std::vector<uint32_t> delays(info.frames);
    ASSERT_EQ(pw_reader_delays(reader.get(), delays.data(), info.frames), PW_OK) << pw_reader_error(reader.get());
    // One delay more than the file has frames is refused. The vector has room for info.frames
    // only, so the refusal must come without writing past that.
    EXPECT_EQ(pw_reader_delays(reader.get(), delays.data(), info.frames + 1), PW_ERROR_ARGUMENT);
    pw_result last = PW_OK;
    const std::vector<Frame> core = coretest::decodeAll(reader.get(), &last);
    EXPECT_EQ(last, PW_END) << pw_reader_error(reader.get());
    const std::vector<Frame> kit = kitFrames(bytes, core);
    // Stops the test on a mismatch, because the loop below indexes both lists by the core's count.
    ASSERT_EQ(core.size(), kit.size());
    EXPECT_EQ(info.frames, core.size());
    EXPECT_EQ(info.delay_ms, kit.front().delayMs);
    for (size_t k = 0; k < core.size(); ++k) {
        EXPECT_EQ(core[k].pixels, kit[k].pixels) << "frame " << k + 1;
        EXPECT_EQ(core[k].palette, kit[k].palette) << "frame " << k + 1;
        EXPECT_EQ(core[k].delayMs, kit[k].delayMs) << "frame " << k + 1;
        if (k < delays.size()) {
            EXPECT_EQ(delays[k], core[k].delayMs) << "frame " << k + 1;
        }
    }
}

std::vector<ReadCase> readCases() {
    std::vector<ReadCase> cases = {
        {"Disposals", [] { return makeGif(disposalsRecipe()); }},
        {"NoGlobalTable",
         [] {
             GifRecipe s = disposalsRecipe();
             s.global.clear();
             // Each frame now needs a table of its own, and 16 entries cover the indices the
             // recipe uses. The green of left * 9 gives the frames at 0, 4, 10 and 2 the values 0,
             // 36, 90 and 18, so a table taken from the wrong frame is noticed.
             for (FrameRecipe& f : s.frames) f.local = ramp(16, uint8_t(f.left * 9), 77);
             return makeGif(s);
         }},
        {"ColoursComingAndGoing", [] { return makeGif(comingAndGoingRecipe()); }},
        {"PixelsPastTheTable",
         [] {
             GifRecipe s{8, 8, ramp(4, 1, 2), 7, {}};  // background past the table too
             s.frames.push_back({1, 1, 6, 6, [](int x, int y) { return uint8_t(x * 40 + y); }});
             return makeGif(s);
         }},
    };
    // This runs while the tests are being registered. The iterator throws when the folder does not
    // exist.
    for (const auto& entry : fs::directory_iterator(fuzzGifs())) {
        const fs::path path = entry.path();
        if (path.extension() != ".gif") continue;
        std::string name = path.stem().string();
        // googletest allows only letters, digits and underscores in a case's name, so the rest of
        // a file's name is replaced. The names must still differ from one another afterwards.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        cases.push_back({name, [path] { return coretest::readBytes(path); }});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Gifs, CoreGifMatchesKit, ::testing::ValuesIn(readCases()),
                         [](const ::testing::TestParamInfo<ReadCase>& param) { return param.param.name; });

TEST(CoreGifReader, GivesAScreenOfMoreThan256ColoursOnlyAsRgb) {
    const std::vector<uint8_t> bytes = makeGif(tooManyColoursRecipe());
    coretest::Reader reader = coretest::readerOverMemory(bytes);
    pw_info info{};
    ASSERT_EQ(pw_reader_info(reader.get(), &info), PW_OK);
    coretest::Image indexed = newImage(PW_PIXELS_INDEXED, 32, 16);
    pw_image* given = indexed.get();
    uint32_t delay = 0;
    ASSERT_EQ(pw_reader_next(reader.get(), &given, &delay), PW_OK);
    // The refused frame must not be used up: the call further down asks for it again in another
    // kind of image and has to get this same frame.
    EXPECT_EQ(pw_reader_next(reader.get(), &given, &delay), PW_ERROR_COLORS);
    EXPECT_NE(std::string(pw_reader_error(reader.get())).find("256"), std::string::npos)
        << pw_reader_error(reader.get());
    // The same frame, asked for again in an RGB image.
    coretest::Image rgb = newImage(PW_PIXELS_RGB, 32, 16);
    given = rgb.get();
    ASSERT_EQ(pw_reader_next(reader.get(), &given, &delay), PW_OK) << pw_reader_error(reader.get());
    const Frame f = coretest::frameOf(rgb.get(), delay);
    const Palette first = ramp(256, 0, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            // The left half shows the second frame and the rest the first, whose ramp has a red
            // equal to its index. At x = 20, y = 10 the index is (320 + 20) % 256 = 84, so the
            // colour is 84, 0, 0.
            const pw_color want = x < 16 ? pw_color{uint8_t(y * 16 + x), 1, 1} : first[size_t(y * 32 + x) % 256];
            const size_t at = size_t(y * 32 + x) * 3;
            ASSERT_EQ((pw_color{f.pixels[at], f.pixels[at + 1], f.pixels[at + 2]}), want) << x << ", " << y;
        }
    // The second frame was given once, after one failed try, and nothing follows it.
    EXPECT_EQ(pw_reader_next(reader.get(), &given, &delay), PW_END);
}

TEST(CoreGifReader, GivesEveryFrameAsRgbInTheColoursItsIndicesShow) {
    const std::vector<uint8_t> bytes = makeGif(disposalsRecipe());
    coretest::Reader indexed = coretest::readerOverMemory(bytes), rgb = coretest::readerOverMemory(bytes);
    const std::vector<Frame> a = coretest::decodeAll(indexed.get());
    const std::vector<Frame> b = decodeInto(rgb.get(), PW_PIXELS_RGB);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), 5u);
    for (size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(rgbOf(a[k]), b[k].pixels) << "frame " << k + 1;
        EXPECT_EQ(a[k].delayMs, b[k].delayMs);
    }
}

// The user pointer holds the bytes and the position in them. At the end of the data a read gives
// fewer bytes than asked for, then 0.
int64_t readMemory(void* user, void* buffer, size_t size) {
    auto* at = static_cast<std::pair<const std::vector<uint8_t>*, size_t>*>(user);
    // The subtraction cannot wrap: reads stop at the end, and seekMemory refuses an offset past
    // it, so the position is at most the size.
    const size_t n = std::min(size, at->first->size() - at->second);
    std::memcpy(buffer, at->first->data() + at->second, n);
    at->second += n;
    return int64_t(n);
}

int seekMemory(void* user, uint64_t offset) {
    auto* at = static_cast<std::pair<const std::vector<uint8_t>*, size_t>*>(user);
    // An offset equal to the size is allowed; the next read there gives 0 bytes.
    if (offset > at->first->size()) return -1;
    at->second = size_t(offset);
    return 0;
}

TEST(CoreGifReader, GivesTheSameFramesFromMemoryAPathAndCallbacksAndAgainAfterRewind) {
    const std::vector<uint8_t> bytes = makeGif(disposalsRecipe());
    coretest::Reader memory = coretest::readerOverMemory(bytes);
    const std::vector<Frame> want = coretest::decodeAll(memory.get());
    ASSERT_EQ(want.size(), 5u);
    ASSERT_EQ(pw_reader_rewind(memory.get()), PW_OK);
    EXPECT_EQ(coretest::decodeAll(memory.get()), want) << "after rewind";

    // The process number keeps test processes running side by side from writing one another's
    // file.
    const fs::path path = fs::temp_directory_path() / ("pw-core-gif-" + std::to_string(::getpid()) + ".gif");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the reader opens the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    coretest::Reader file = coretest::readerOverPath(path.string());
    EXPECT_EQ(coretest::decodeAll(file.get()), want) << "from a path";
    fs::remove(path);

    for (bool seekable : {true, false}) {
        // Made anew for each turn so that reading starts at 0, and declared before the reader so
        // that it outlives it. Without a seek callback, the reader must get the same frames from
        // front to back.
        std::pair<const std::vector<uint8_t>*, size_t> at{&bytes, 0};
        const pw_read_callbacks callbacks{readMemory, seekable ? seekMemory : nullptr};
        coretest::Reader reader = coretest::newReader();
        ASSERT_EQ(pw_reader_set_callbacks(reader.get(), &callbacks, &at), PW_OK);
        EXPECT_EQ(coretest::decodeAll(reader.get()), want) << (seekable ? "callbacks with seek" : "callbacks, no seek");
    }
}

// Where image k's data begins (its LZW code size byte), and its first sub-block's length.
std::pair<size_t, size_t> imageData(const std::vector<uint8_t>& b, int k) {
    // The top bit says that a table is there and the low three bits give its size: with 3 in them
    // it has 16 colours, 3 << 4 = 48 bytes.
    const auto tableBytes = [](uint8_t flags) { return flags & 0x80 ? size_t(3) << ((flags & 7) + 1) : 0; };
    size_t at = 13 + tableBytes(b[10]);
    // Each sub-block is a length byte and that many bytes, and a length of 0 ends the row; the
    // last step goes over that zero.
    const auto skipBlocks = [&] {
        while (b[at]) at += size_t(b[at]) + 1;
        ++at;
    };
    for (;;) {
        // An extension: its introducer and its label are two bytes, and sub-blocks follow.
        if (b[at] == 0x21) {
            at += 2;
            skipBlocks();
            continue;
        }
        // The image separator and nine bytes of descriptor, the last of which has the flags of the
        // local table. The walk now stands on the code size byte.
        at += 10 + tableBytes(b[at + 9]);
        // Counts k down to the image asked for. The image must exist, since the walk looks for no
        // trailer.
        if (k-- == 0) return {at, b[at + 1]};
        ++at;
        skipBlocks();
    }
}

struct CutCase {
    const char* name;
    std::function<size_t(const std::vector<uint8_t>&)> keep;  // the bytes kept
    pw_result header;                                         // pw_reader_info's result
    // Also the index of the cut frame in disposalsRecipe, where there is one.
    size_t whole;                                             // frames given whole before the end or the cut frame
    pw_result last;                                           // what the reader gives after them
};

// Halfway into image k's second sub-block: giflib reads a sub-block whole, so the rows
// in the first are read.
size_t cutInto(const std::vector<uint8_t>& b, int k) {
    const auto [at, block] = imageData(b, k);
    // Past the code size byte, the first length byte and the first sub-block. With at = 100 and a
    // block of 255, the second begins at 357; if its length is 200, 357 + 1 + 100 = 458 bytes are
    // kept.
    const size_t second = at + 2 + block;
    return second + 1 + b[second] / 2;
}

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class CoreGifCutShort : public ::testing::TestWithParam<CutCase> {};

// The disposals GIF cut short; a cut frame is drawn with the rows read before the cut.
TEST_P(CoreGifCutShort, IsRefusedWithAReasonOrGivesWhatItHolds) {
    const CutCase& c = GetParam();
    const std::vector<uint8_t> full = makeGif(disposalsRecipe());
    const std::vector<uint8_t> bytes(full.begin(), full.begin() + std::ptrdiff_t(c.keep(full)));
    coretest::Reader reader = coretest::readerOverMemory(bytes);
    pw_info info{};
    ASSERT_EQ(pw_reader_info(reader.get(), &info), c.header) << pw_reader_error(reader.get());
    // A cut before the first frame is refused by the header call already, so there are no frames
    // to compare.
    if (c.header != PW_OK) {
        EXPECT_NE(std::string(pw_reader_error(reader.get())).find("GIF: the data ends"), std::string::npos)
            << pw_reader_error(reader.get());
        return;
    }
    pw_result last = PW_OK;
    // decodeInto is used because it keeps the broken frame as well, which is looked at below.
    const std::vector<Frame> got = decodeInto(reader.get(), PW_PIXELS_INDEXED, &last);
    EXPECT_EQ(last, c.last) << pw_reader_error(reader.get());
    coretest::Reader whole = coretest::readerOverMemory(full);
    const std::vector<Frame> want = coretest::decodeAll(whole.get());
    ASSERT_GE(got.size(), c.whole);
    for (size_t k = 0; k < c.whole; ++k) EXPECT_EQ(got[k], want[k]) << "frame " << k + 1;
    if (last != PW_ERROR_TRUNCATED) return;
    EXPECT_NE(std::string(pw_reader_error(reader.get())).find("ends in frame"), std::string::npos)
        << pw_reader_error(reader.get());
    // The partial frame: its top row as the whole frame has it, not all of the rest.
    ASSERT_EQ(got.size(), c.whole + 1);
    // The row is looked for where the cut frame begins on the screen: 0 for the first frame, 5 for
    // the interlaced one. Row 0 opens the first pass of an interlaced frame, so both have it
    // before the cut.
    const int frameTop = disposalsRecipe().frames[c.whole].top;
    const std::vector<uint8_t> partial = rgbOf(got.back()), done = rgbOf(want[c.whole]);
    EXPECT_NE(partial, done);
    // From rows to bytes: for a top of 5 that is 5 * 64 * 3 = 960.
    const auto top = std::ptrdiff_t(frameTop * kW * 3);
    EXPECT_TRUE(std::equal(partial.begin() + top, partial.begin() + top + kW * 3, done.begin() + top));
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, CoreGifCutShort,
    ::testing::Values(
        CutCase{"InTheHeader", [](const std::vector<uint8_t>&) { return size_t(10); }, PW_ERROR_TRUNCATED, 0, PW_OK},
        CutCase{"InTheGlobalTable", [](const std::vector<uint8_t>&) { return size_t(40); }, PW_ERROR_TRUNCATED, 0,
                PW_OK},
        CutCase{"InTheFirstFramesData", [](const std::vector<uint8_t>& b) { return cutInto(b, 0); }, PW_OK, 0,
                PW_ERROR_TRUNCATED},
        CutCase{"InAnInterlacedFramesData", [](const std::vector<uint8_t>& b) { return cutInto(b, 2); }, PW_OK, 2,
                PW_ERROR_TRUNCATED},
        CutCase{"BeforeTheTrailer", [](const std::vector<uint8_t>& b) { return b.size() - 1; }, PW_OK, 5, PW_END}),
    [](const ::testing::TestParamInfo<CutCase>& param) { return std::string(param.param.name); });

TEST(CoreGifReader, RefusesBrokenFilesWithTheirReasons) {
    GifRecipe outside = disposalsRecipe();
    outside.frames[1].left = 40;  // 30 wide at 40 on a 64-wide screen
    // giflib writes no frame without a table: the global one is taken out afterwards.
    std::vector<uint8_t> noTable = makeGif(disposalsRecipe());
    // The table follows the 13 bytes of header. With 16 colours the low bits hold 3, so 3 << 4 =
    // 48 bytes go.
    noTable.erase(noTable.begin() + 13, noTable.begin() + 13 + (3 << ((noTable[10] & 7) + 1)));
    // Without this the reader would take the first frame's bytes for a table. Only the top bit is
    // cleared, and the first frame has no local table to fall back on.
    noTable[10] &= 0x7F;
    GifRecipe none{4, 4, ramp(2, 0, 0), 0, {}};
    const struct {
        std::vector<uint8_t> bytes;
        pw_result result;
        const char* reason;
    } cases[] = {{makeGif(outside), PW_ERROR_CORRUPT, "frame 2"},
                 {noTable, PW_ERROR_CORRUPT, "frame 1 has no colour table"},
                 {makeGif(none), PW_ERROR_CORRUPT, "no frame"}};
    for (const auto& c : cases) {
        coretest::Reader reader = coretest::readerOverMemory(c.bytes);
        pw_info info{};
        EXPECT_EQ(pw_reader_info(reader.get(), &info), c.result) << c.reason;
        EXPECT_NE(std::string(pw_reader_error(reader.get())).find(c.reason), std::string::npos)
            << pw_reader_error(reader.get());
    }
}

TEST(CoreGifReader, HoldsToTheLimitsBeforeAnyFrame) {
    const std::vector<uint8_t> bytes = makeGif(disposalsRecipe());
    // The first four set one limit each just below what the GIF needs: 63 of 64 columns, 3071 of
    // 3072 pixels, 4 of 5 frames.
    const pw_limits cases[] = {{kW - 1, 0, 0, 0, 0}, {0, 0, kW * kH - 1, 0, 0}, {0, 0, 0, 4, 0}, {0, 0, 0, 0, 1000}};
    for (const pw_limits& limits : cases) {
        coretest::Reader reader = coretest::readerOverMemory(bytes);
        ASSERT_EQ(pw_reader_set_limits(reader.get(), &limits), PW_OK);
        pw_info info{};
        EXPECT_EQ(pw_reader_info(reader.get(), &info), PW_ERROR_LIMIT) << pw_reader_error(reader.get());
    }
    // The exact width, height, pixels and frames of the GIF, which shows that a limit still allows
    // its own value.
    const pw_limits fits{kW, kH, kW * kH, 5, 0};
    coretest::Reader reader = coretest::readerOverMemory(bytes);
    ASSERT_EQ(pw_reader_set_limits(reader.get(), &fits), PW_OK);
    EXPECT_EQ(coretest::decodeAll(reader.get()).size(), 5u);
}

// --- the writer ---------------------------------------------------------------------

// Frames of 40 x 30 that change in rectangles, repeat (their delays then add up), move a
// colour to another index, bring a colour the first frame lacks, and use few colours.
std::vector<Picture> animation() {
    const uint32_t w = 40, h = 30;
    std::vector<Picture> frames;
    Palette base = ramp(64, 30, 60);
    Picture first{std::vector<uint8_t>(w * h), base, 80};
    // Blocks of 5 x 3 pixels in one colour. The highest index is 39 / 5 + 29 / 3 = 7 + 9 = 16, so
    // later frames can bring in entries that this picture leaves unused.
    for (uint32_t i = 0; i < w * h; ++i) first.pixels[i] = uint8_t((i % w / 5 + i / w / 3) % 64);
    frames.push_back(first);
    Picture moved = first;
    // A rectangle of 12 x 7 pixels at 8, 5, well inside the picture, so the change touches no
    // edge.
    for (uint32_t y = 5; y < 12; ++y)
        for (uint32_t x = 8; x < 20; ++x) moved.pixels[y * w + x] = uint8_t((x * y) % 64);
    moved.delayMs = 40;
    frames.push_back(moved);
    frames.push_back(moved);  // the same again: shown longer
    frames.back().delayMs = 123;
    Picture shifted = moved;  // the same colours through other indices, then a new one
    // Turning the palette left by 7 moves a colour from index 3 to index 60, and the pixels follow
    // with (3 + 64 - 7) % 64 = 60. The picture looks the same although nearly all of its bytes
    // differ.
    std::rotate(shifted.palette.begin(), shifted.palette.begin() + 7, shifted.palette.end());
    for (uint8_t& p : shifted.pixels) p = uint8_t((p + 64 - 7) % 64);
    // Added after the turn and the remapping, which both count on 64 entries; its index is
    // therefore 64.
    shifted.palette.push_back({255, 255, 1});
    for (uint32_t x = 0; x < w; ++x) shifted.pixels[20 * w + x] = 64;
    // Read back as 100 ms, which the round trip test expects.
    shifted.delayMs = 0;
    frames.push_back(shifted);
    Picture few{std::vector<uint8_t>(w * h), ramp(3, 9, 9), 1000};
    for (uint32_t i = 0; i < w * h; ++i) few.pixels[i] = uint8_t(i % 7 == 0 ? 2 : i / w % 2);
    frames.push_back(few);
    return frames;
}

TEST(CoreGifWriter, WritesTheBytesTheKitsWriterWrites) {
    const std::vector<Picture> frames = animation();
    const std::vector<uint8_t> core = coreWrite(frames, 40, 30, 0);
    ASSERT_FALSE(core.empty());
    EXPECT_EQ(core, kitWrite(frames, 40, 30));
    const std::vector<Picture> one(frames.begin(), frames.begin() + 1);
    EXPECT_EQ(coreWrite(one, 40, 30, 0), kitWrite(one, 40, 30)) << "a single frame";
}

// Frames that change one edge row at a time, then go back to the first picture.
std::vector<Picture> edgeRows() {
    const std::vector<Picture> base = animation();
    std::vector<Picture> frames = {base[0]};
    // The last row, the first and one in the middle, where the bounds of a changed rectangle are
    // easiest to get wrong by one. The changes pile up, because each frame starts from the one
    // before.
    for (const uint32_t row : {29u, 0u, 15u}) {
        Picture next = frames.back();
        for (uint32_t x = 0; x < 40; x += 3) next.pixels[row * 40 + x] = uint8_t((next.pixels[row * 40 + x] + 1) % 64);
        frames.push_back(next);
    }
    frames.push_back(base[0]);
    return frames;
}

// The writer keeps what each frame held when it was added: one image refilled for every
// frame gives the bytes that an image of its own for each gives in the kit.
TEST(CoreGifWriter, KeepsEachFrameAsAddedWhenTheCallerRefillsOneImage) {
    for (const std::vector<Picture>& frames : {animation(), edgeRows()}) {
        pw_writer* raw = nullptr;
        ASSERT_EQ(pw_writer_create(&raw, PW_FORMAT_GIF), PW_OK);
        coretest::Writer writer(raw);
        ASSERT_EQ(pw_writer_set_memory(raw), PW_OK);
        // One image for all frames, made outside the loop: a writer that only remembered the
        // pointer would find the later pixels in it and give other bytes.
        coretest::Image image = newImage(PW_PIXELS_INDEXED, 40, 30);
        for (const Picture& p : frames) {
            for (uint32_t y = 0; y < 30; ++y)
                std::memcpy(pw_image_pixels(image.get()) + y * pw_image_stride(image.get()), &p.pixels[y * 40], 40);
            // Set again with each frame because the palettes differ in length as well: 64, 65 and
            // 3 entries in animation().
            ASSERT_EQ(pw_image_set_palette(image.get(), p.palette.data(), uint32_t(p.palette.size())), PW_OK);
            ASSERT_EQ(pw_writer_add(raw, image.get(), p.delayMs), PW_OK) << pw_writer_error(raw);
        }
        ASSERT_EQ(pw_writer_finish(raw), PW_OK) << pw_writer_error(raw);
        const void* data = nullptr;
        size_t size = 0;
        ASSERT_EQ(pw_writer_memory(raw, &data, &size), PW_OK);
        const auto* bytes = static_cast<const uint8_t*>(data);
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size), kitWrite(frames, 40, 30)) << frames.size() << " frames";
    }
}

TEST(CoreGifWriter, GivesBackItsFramesColoursAndDelaysWhenRead) {
    const std::vector<Picture> frames = animation();
    const std::vector<uint8_t> bytes = coreWrite(frames, 40, 30, 0);
    coretest::Reader reader = coretest::readerOverMemory(bytes);
    const std::vector<Frame> got = coretest::decodeAll(reader.get());
    // The third frame repeats the second: one frame, shown for both delays.
    const std::vector<size_t> source = {0, 1, 3, 4};
    // The repeated frame's 123 ms count as 120, since a GIF holds hundredths, and are added to the
    // 40 of the frame it repeats.
    const std::vector<uint32_t> delays = {80, 40 + 120, 100 /* 0 is shown as 100 */, 1000};
    ASSERT_EQ(got.size(), source.size());
    for (size_t k = 0; k < got.size(); ++k) {
        const Picture& p = frames[source[k]];
        Frame want;
        want.kind = PW_PIXELS_INDEXED;
        want.pixels = p.pixels;
        want.palette = p.palette;
        // Compared by colour and not by index, because the writer is free to number the colours
        // its own way.
        EXPECT_EQ(rgbOf(got[k]), rgbOf(want)) << "frame " << k + 1;
        EXPECT_EQ(got[k].delayMs, delays[k]) << "frame " << k + 1;
    }
}

// The loop extension's repeat count, or -1 without one.
int loopCount(const std::vector<uint8_t>& bytes) {
    // Built from iterators, so zero bytes in the GIF do not end the text early.
    const std::string text(bytes.begin(), bytes.end());
    const size_t at = text.find("NETSCAPE2.0");
    if (at == std::string::npos) return -1;
    // The name takes 11 bytes, then come the sub-block's length and its kind, so the count starts
    // at 13, low byte first.
    return bytes[at + 13] | bytes[at + 14] << 8;
}

TEST(CoreGifWriter, PlaysTheTimesTheOptionsAsk) {
    const std::vector<Picture> frames = animation();
    EXPECT_EQ(loopCount(coreWrite(frames, 40, 30, 0)), 0) << "for ever";
    EXPECT_EQ(loopCount(coreWrite(frames, 40, 30, 1)), -1) << "once: no loop";
    EXPECT_EQ(loopCount(coreWrite(frames, 40, 30, 3)), 2) << "three times: twice more";
    // 99999 repeats do not fit in the 16 bits of the field, so the count is held at its highest
    // value.
    EXPECT_EQ(loopCount(coreWrite(frames, 40, 30, 100000)), 0xFFFF);
}

TEST(CoreGifWriter, RefusesTrueColourAndFramesOfAnotherSize) {
    // Each check gets a writer of its own, because a refused frame leaves its writer failed, as
    // the last line of the test shows.
    const auto writer = [] {
        pw_writer* raw = nullptr;
        EXPECT_EQ(pw_writer_create(&raw, PW_FORMAT_GIF), PW_OK);
        EXPECT_EQ(pw_writer_set_memory(raw), PW_OK);
        return coretest::Writer(raw);
    };
    coretest::Writer toRgb = writer();
    coretest::Image rgb = newImage(PW_PIXELS_RGB, 8, 8);
    EXPECT_EQ(pw_writer_add(toRgb.get(), rgb.get(), 10), PW_ERROR_COLORS);
    EXPECT_NE(std::string(pw_writer_error(toRgb.get())).find("quantize"), std::string::npos)
        << pw_writer_error(toRgb.get());
    coretest::Writer resized = writer();
    coretest::Image first = newImage(PW_PIXELS_INDEXED, 8, 8), other = newImage(PW_PIXELS_INDEXED, 8, 9);
    ASSERT_EQ(pw_writer_add(resized.get(), first.get(), 10), PW_OK) << pw_writer_error(resized.get());
    EXPECT_EQ(pw_writer_add(resized.get(), other.get(), 10), PW_ERROR_SIZE);
    EXPECT_NE(std::string(pw_writer_error(resized.get())).find("8 x 9"), std::string::npos)
        << pw_writer_error(resized.get());
    EXPECT_EQ(pw_writer_finish(resized.get()), PW_ERROR_SIZE) << "a refused frame fails the whole GIF";
}

int cancelAtSecond(void* user, uint64_t done, uint64_t) {
    *static_cast<uint64_t*>(user) = done;
    // Any answer but 0 cancels. The progress is noted before that, so the test can tell at which
    // call the writer stopped.
    return done >= 2 ? 1 : 0;
}

TEST(CoreGifWriter, LeavesNoFileWhenCancelled) {
    const fs::path path = fs::temp_directory_path() / ("pw-core-gif-cancel-" + std::to_string(::getpid()) + ".gif");
    // Clears what an earlier run with the same process number may have left, which would make the
    // check for a missing file fail.
    fs::remove(path);
    pw_writer* raw = nullptr;
    ASSERT_EQ(pw_writer_create(&raw, PW_FORMAT_GIF), PW_OK);
    coretest::Writer writer(raw);
    uint64_t told = 0;
    ASSERT_EQ(pw_writer_set_progress(raw, cancelAtSecond, &told), PW_OK);
    ASSERT_EQ(pw_writer_set_path(raw, path.string().c_str()), PW_OK);
    for (const Picture& p : animation()) {
        coretest::Image image = imageOf(p, 40, 30);
        ASSERT_EQ(pw_writer_add(raw, image.get(), p.delayMs), PW_OK);
    }
    EXPECT_EQ(pw_writer_finish(raw), PW_ERROR_CANCELLED);
    // No further call came after the one that cancelled; otherwise a later number would stand
    // here.
    EXPECT_EQ(told, 2u);
    EXPECT_FALSE(fs::exists(path));
    // A temporary file whose name contains the target's would be found here too, not just the
    // target itself.
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(path.filename().string()), std::string::npos)
            << "left behind: " << entry.path();
}

}  // namespace
