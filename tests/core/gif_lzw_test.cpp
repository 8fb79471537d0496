// SPDX-License-Identifier: MIT
// The GIF writer's own LZW coder against giflib's, which it replaced: the same indices
// give the same bytes as giflib's encoder, and giflib's reader gives back the pictures
// the core wrote, at the edges of the coding (a code table that fills and clears, the
// smallest and largest code sizes, a single pixel, one colour). And the threads: a flic's
// GIF is the same byte for byte on one thread and on many.
#include <gif_lib.h>

#include <functional>

#include "core/gif/gif_lzw.h"
#include "core_helpers.h"
#include "support/test_names.h"

namespace {

// A picture given by a rule instead of stored pixels: index is called with a column and a row, and
// what it returns must stay below 1 << bits, since it is used to look up a table of that size.
struct LzwCase {
    const char* name;
    uint32_t width, height;
    uint8_t bits;  // of the table the indices are in
    std::function<uint8_t(uint32_t x, uint32_t y)> index;
};

// A hash of the position, so the picture looks random yet is the same on every run and in both
// tests. The mask keeps just the low bits, which is why the shifts first fold the high ones down
// into them. Unsigned arithmetic lets the products wrap without harm.
uint8_t noise(uint32_t x, uint32_t y, uint8_t bits) {
    uint32_t h = (x * 73856093u) ^ (y * 19349663u);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return static_cast<uint8_t>((h ^ (h >> 15)) & ((1u << bits) - 1));
}

// GIF codes stop at 12 bits, so the table holds 4096 entries at most; the 60,000 pixels of
// 256-colour noise repeat too little to avoid filling it. In the bands, column 12 of row 4 gives
// 12 / 5 + 4 / 3 = 3.
const LzwCase kLzwCases[] = {
    {"a single pixel", 1, 1, 1, [](uint32_t, uint32_t) { return uint8_t{1}; }},
    {"one colour throughout", 640, 480, 8, [](uint32_t, uint32_t) { return uint8_t{200}; }},
    {"two colours in 1-bit codes", 97, 61, 1, [](uint32_t x, uint32_t y) { return noise(x, y, 1); }},
    {"noise of 256 colours that fills and clears the table", 300, 200, 8,
     [](uint32_t x, uint32_t y) { return noise(x, y, 8); }},
    {"noise of 2 colours that fills and clears the table", 600, 400, 1,
     [](uint32_t x, uint32_t y) { return noise(x, y, 1); }},
    {"bands of 16 colours", 255, 77, 4, [](uint32_t x, uint32_t y) { return uint8_t((x / 5 + y / 3) % 16); }},
};

class GifLzw : public ::testing::TestWithParam<LzwCase> {
protected:
    // Rows follow each other with no padding, so pixel (x, y) is at y * width + x; the row copies
    // in both tests count on that.
    std::vector<uint8_t> indices() const {
        const LzwCase& c = GetParam();
        std::vector<uint8_t> out;
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x) out.push_back(c.index(x, y));
        return out;
    }
    // 1 << bits colours, each of its own.
    std::vector<pw_color> palette() const {
        // Red alone equals i and so tells the entries apart, which lets a wrong index show up as a
        // wrong colour. Blue wraps at 256: entry 40 gets 280 - 256 = 24.
        std::vector<pw_color> colors;
        for (uint32_t i = 0; i < (1u << GetParam().bits); ++i)
            colors.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
        return colors;
    }
};

// giflib's output callback; UserData is the vector handed to EGifOpen. Returning less than count
// would be taken as a failed write.
int appendTo(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

// giflib's coding of the indices in a table of 1 << bits entries: the image's data, from
// its code size byte to the empty block.
std::vector<uint8_t> giflibCoded(const std::vector<uint8_t>& indices, uint32_t width, uint32_t height, uint8_t bits) {
    std::vector<uint8_t> file;
    int error = 0;
    GifFileType* gif = EGifOpen(&file, appendTo, &error);
    const int entries = 1 << (bits < 1 ? 1 : bits);
    // With no colours given the entries stay zero, which does not matter here: the coder takes
    // only its code size from the map, and the table itself is cut off below.
    ColorMapObject* map = GifMakeMapObject(entries, nullptr);
    EGifPutScreenDesc(gif, int(width), int(height), 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, int(width), int(height), false, nullptr);
    // EGifPutLine takes a non-const line and may mask its pixels in place, so it gets a copy of
    // each row.
    std::vector<GifPixelType> row(width);
    for (uint32_t y = 0; y < height; ++y) {
        std::copy(indices.begin() + y * width, indices.begin() + (y + 1) * width, row.begin());
        EGifPutLine(gif, row.data(), int(width));
    }
    // Closing writes the trailer and frees gif with its own copy of the map; the map made here
    // still has to be freed separately.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    // 13 bytes of signature and screen descriptor, 3 for each colour, then 10 of image separator
    // and descriptor. For 1 bit the data starts at 13 + 6 + 10 = 29, for 8 bits at 791. This holds
    // because no extension block is written before the image.
    const size_t start = 13 + 3 * size_t(entries) + 10;
    return std::vector<uint8_t>(file.begin() + long(start), file.end() - 1);  // the trailer left out
}

TEST_P(GifLzw, CodesTheIndicesAsGiflibDoes) {
    const LzwCase& c = GetParam();
    const std::vector<uint8_t> in = indices();
    pwcore::LzwCoder coder;
    ASSERT_TRUE(coder.ok());
    std::vector<uint8_t> ours(pwcore::lzwRoom(in.size()));
    // The coder writes through a bare pointer, so the room is allocated first and then trimmed to
    // the count it returns.
    ours.resize(coder.code(in.data(), in.size(), c.bits, ours.data()));
    const std::vector<uint8_t> theirs = giflibCoded(in, c.width, c.height, c.bits);
    // Fatal on purpose: the mismatch below walks theirs for the length of ours, and would run past
    // its end if ours were longer.
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_TRUE(ours == theirs) << "the first difference at byte "
                                << std::mismatch(ours.begin(), ours.end(), theirs.begin()).first - ours.begin();
}

// giflib's input callback: it moves the pair's pointer on and its remaining count down, and gives
// fewer bytes than asked, finally 0, once the data runs out.
int readFrom(GifFileType* gif, GifByteType* into, int count) {
    auto* at = static_cast<std::pair<const uint8_t*, size_t>*>(gif->UserData);
    const int n = int(std::min<size_t>(size_t(count), at->second));
    std::memcpy(into, at->first, size_t(n));
    at->first += n;
    at->second -= size_t(n);
    return n;
}

TEST_P(GifLzw, WritesAPictureThatGiflibReadsBackWhole) {
    const LzwCase& c = GetParam();
    const std::vector<uint8_t> in = indices();
    const std::vector<pw_color> colors = palette();
    pw_image* raw = nullptr;
    ASSERT_EQ(pw_image_create(&raw, PW_PIXELS_INDEXED, c.width, c.height), PW_OK);
    coretest::Image image(raw);
    ASSERT_EQ(pw_image_set_palette(raw, colors.data(), uint32_t(colors.size())), PW_OK);
    // Copied row by row because the image's stride may be wider than its width.
    for (uint32_t y = 0; y < c.height; ++y)
        std::memcpy(pw_image_pixels(raw) + y * pw_image_stride(raw), in.data() + y * c.width, c.width);
    pw_writer* w = nullptr;
    ASSERT_EQ(pw_writer_create(&w, PW_FORMAT_GIF), PW_OK);
    coretest::Writer writer(w);
    ASSERT_EQ(pw_writer_set_memory(w), PW_OK);
    ASSERT_EQ(pw_writer_add(w, raw, 100), PW_OK) << pw_writer_error(w);
    ASSERT_EQ(pw_writer_finish(w), PW_OK) << pw_writer_error(w);
    const void* data = nullptr;
    size_t size = 0;
    ASSERT_EQ(pw_writer_memory(w, &data, &size), PW_OK);

    std::pair<const uint8_t*, size_t> at{static_cast<const uint8_t*>(data), size};
    int error = 0;
    GifFileType* gif = DGifOpen(&at, readFrom, &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    ASSERT_EQ(gif->ImageCount, 1);
    const SavedImage& got = gif->SavedImages[0];
    // An image's local colour table takes precedence over the screen's.
    const ColorMapObject* map = got.ImageDesc.ColorMap ? got.ImageDesc.ColorMap : gif->SColorMap;
    ASSERT_EQ(got.ImageDesc.Width * got.ImageDesc.Height, int(in.size()));
    // The pixel count stands for "none yet", being one past the last index.
    size_t unlike = 0, first = in.size();
    for (size_t i = 0; i < in.size(); ++i) {
        const GifColorType g = map->Colors[got.RasterBits[i]];
        // Colours are compared, not indices, so a table in another order would still pass as the
        // same picture.
        const pw_color& want = colors[in[i]];
        if (g.Red != want.red || g.Green != want.green || g.Blue != want.blue) first = std::min(first, i), ++unlike;
    }
    // got and map point into gif, so it is closed only after the comparison.
    DGifCloseFile(gif, &error);
    EXPECT_EQ(unlike, 0u) << "the first at pixel " << first;
}

INSTANTIATE_TEST_SUITE_P(Edges, GifLzw, ::testing::ValuesIn(kLzwCases), pwtest::NameField{});

// The GIF of every frame of the file, on the given threads.
std::vector<uint8_t> gifOnThreads(const std::string& path, unsigned threads) {
    coretest::Reader in = coretest::readerOverPath(path);
    pw_reader* reader = in.get();
    pw_writer* w = nullptr;
    // EXPECT and not ASSERT, because ASSERT's bare return does not compile in a function that
    // returns a value.
    EXPECT_EQ(pw_writer_create(&w, PW_FORMAT_GIF), PW_OK);
    coretest::Writer writer(w);
    EXPECT_EQ(pw_writer_set_memory(w), PW_OK);
    EXPECT_EQ(pw_writer_set_threads(w, threads), PW_OK);
    pw_image* frame = nullptr;
    uint32_t delay = 0;
    while (pw_reader_next(reader, &frame, &delay) == PW_OK) EXPECT_EQ(pw_writer_add(w, frame, delay), PW_OK);
    // One frame pointer serves every pw_reader_next call, so it is freed once, after the loop.
    pw_image_free(frame);
    EXPECT_EQ(pw_writer_finish(w), PW_OK) << pw_writer_error(w);
    const void* data = nullptr;
    size_t size = 0;
    if (pw_writer_memory(w, &data, &size) != PW_OK) return {};
    return std::vector<uint8_t>(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
}

TEST(GifThreads, GiveTheSameBytesOnOneThreadAndOnEight) {
    const std::string names[] = {"a.fli", "2422.flc", "hopper.fli"};
    for (const std::string& name : names) {
        const std::string path = (coretest::corpusDir() / "flic" / name).string();
        if (!std::filesystem::exists(path)) GTEST_SKIP() << "the corpus is missing: " << path;
        const std::vector<uint8_t> one = gifOnThreads(path, 1);
        // Without this, two runs that both failed would give equal empty vectors and pass.
        ASSERT_FALSE(one.empty()) << name;
        EXPECT_TRUE(gifOnThreads(path, 8) == one) << name << " on 8 threads";
        EXPECT_TRUE(gifOnThreads(path, 0) == one) << name << " on one a core";
    }
}

TEST(GifThreads, AreSetBeforeTheFirstFrame) {
    EXPECT_EQ(pw_writer_set_threads(nullptr, 2), PW_ERROR_ARGUMENT);
    pw_writer* w = nullptr;
    ASSERT_EQ(pw_writer_create(&w, PW_FORMAT_GIF), PW_OK);
    coretest::Writer writer(w);
    ASSERT_EQ(pw_writer_set_memory(w), PW_OK);
    ASSERT_EQ(pw_writer_set_threads(w, 3), PW_OK);
    pw_image* raw = nullptr;
    ASSERT_EQ(pw_image_create(&raw, PW_PIXELS_INDEXED, 4, 4), PW_OK);
    coretest::Image image(raw);
    ASSERT_EQ(pw_writer_add(w, raw, 10), PW_OK);
    // One thread is a count gifOnThreads sets without trouble before its frames; here the refusal
    // comes from the frame already added.
    EXPECT_EQ(pw_writer_set_threads(w, 1), PW_ERROR_STATE);
    EXPECT_NE(std::string(pw_writer_error(w)).find("before the first frame"), std::string::npos) << pw_writer_error(w);
}

}  // namespace
