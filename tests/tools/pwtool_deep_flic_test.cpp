// SPDX-License-Identifier: MIT
// pwtool on deep-colour flics, which only the core reads: frames and convert write them
// as true-colour PNG exactly as ffmpeg decodes them, a GIF and a flic get each frame
// fitted into its own colours by the core's quantizer, and a broken one is refused with
// the core's reason, leaving nothing written, never handed to the 8-bit window program.
#include <algorithm>
#include <gtest/gtest.h>

#include <pixelwren/pixelwren.h>

#include <filesystem>
#include <memory>

#include "support/deep_flic_writer.h"
#include "support/flic_reference.h"
#include "support/headless_env.h"
#include "support/test_names.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;
namespace deep = pwtest::deepflic;
namespace made = pwtest::flic;
using made::Bytes;
using pwtest::pwtool;
using pwtest::ToolRun;

// Lets unique_ptr release a core image through pw_image_free, so an ASSERT or an early return that
// leaves a scope still frees it.
struct ImageFree {
    void operator()(pw_image* image) const { pw_image_free(image); }
};
using Image = std::unique_ptr<pw_image, ImageFree>;

// Packs the picture's rows with no padding between them, so two pictures compare equal by their
// pixels even where their strides differ. The image must hold 3 bytes a pixel.
std::vector<uint8_t> rgbRows(const pw_image* image) {
    std::vector<uint8_t> rows;
    const size_t row = size_t{pw_image_width(image)} * 3;
    for (uint32_t y = 0; y < pw_image_height(image); ++y) {
        const uint8_t* p = pw_image_const_pixels(image) + y * pw_image_stride(image);
        rows.insert(rows.end(), p, p + row);
    }
    return rows;
}

// Every frame of a file as the core reads it, each as RGB rows; kind gets the kind
// of pixels the file's header gives.
std::vector<std::vector<uint8_t>> coreFrames(const std::string& path, pw_pixels* kind = nullptr) {
    std::vector<std::vector<uint8_t>> frames;
    pw_reader* reader = nullptr;
    pw_reader_create(&reader);
    std::unique_ptr<pw_reader, void (*)(pw_reader*)> owner(reader, pw_reader_free);
    pw_info info{};
    // A file that cannot be opened gives an empty list and leaves kind untouched, so callers must
    // check the count before they index the result.
    if (pw_reader_set_path(reader, path.c_str()) != PW_OK || pw_reader_info(reader, &info) != PW_OK) return frames;
    if (kind) *kind = info.pixels;
    // The loop ends on whatever status is not PW_OK, so a damaged frame looks the same here as the
    // end of the file. Only the number of frames returned tells them apart.
    for (;;) {
        pw_image* made = nullptr;
        pw_image_create(&made, PW_PIXELS_RGB, info.width, info.height);
        // A new image for each turn keeps an earlier frame's pixels out of this one. The rows are
        // read through this owner, which counts on pw_reader_next filling the image it is handed.
        Image image(made);
        if (pw_reader_next(reader, &made, nullptr) != PW_OK) return frames;
        frames.push_back(rgbRows(image.get()));
    }
}

// A frame fitted as pwtool fits it, then widened back to RGB through its palette.
std::vector<uint8_t> fittedRgb(const std::vector<uint8_t>& rgb, uint32_t width, uint32_t height) {
    pw_image* made = nullptr;
    // The cast is needed because the call takes a writable pointer. The stride of width x 3
    // matches the packed rows that rgbRows makes.
    pw_image_wrap(&made, PW_PIXELS_RGB, width, height, const_cast<uint8_t*>(rgb.data()), size_t{width} * 3);
    Image source(made);
    pw_image* out = nullptr;
    // These options must stay equal to the ones pwtool uses for a GIF or a flic, or the exact
    // comparison of frames fails.
    const pw_quantize_options options{256, 0};
    // EXPECT, because ASSERT returns without a value and cannot stand in a function that returns
    // one.
    EXPECT_EQ(pw_quantize(source.get(), &options, &out), PW_OK);
    Image fitted(out);
    uint32_t count = 0;
    const pw_color* palette = pw_image_palette(fitted.get(), &count);
    std::vector<uint8_t> back;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // One byte a pixel, found by the stride and not the width: with a stride of 40, the
            // pixel at x 2, y 1 is byte 42. That byte is the index into the palette.
            const pw_color c = palette[pw_image_const_pixels(fitted.get())[y * pw_image_stride(fitted.get()) + x]];
            back.insert(back.end(), {c.red, c.green, c.blue});
        }
    return back;
}

struct DeepFile {
    const char* name;
    uint16_t type, depth, width, height;
};

// GoogleTest finds this by the argument's type and prints the name in place of the struct's raw
// bytes.
void PrintTo(const DeepFile& f, std::ostream* os) { *os << f.name; }

const DeepFile kDeepFiles[] = {
    {"15 bits", made::kFlc, 15, 37, 9},
    {"16 bits said and 15 held", made::kFlc, 16, 24, 8},
    {"extended 16 bits", deep::kExtended, 16, 37, 9},
    {"24 bits", made::kFlc, 24, 30, 7},
};

class PwtoolDeepFlic : public ::testing::TestWithParam<DeepFile> {
protected:
    void SetUp() override {
        const DeepFile& f = GetParam();
        animation = deep::everyChunkKind(f.type, f.depth, f.width, f.height);
        path = tmp.file("deep.flc");
        made::save(path, animation.file);
    }
    // Raw rgb24 video is bare frames one after another, so frame k, counted from 0, starts at k x
    // width x height x 3. At 24x8 a frame is 576 bytes and frame 2 is bytes 1152 to 1727. The
    // first call runs ffmpeg and later ones reuse raw.
    std::vector<uint8_t> ffmpegFrame(size_t k) {
        if (raw.empty()) raw = made::ffmpegRawVideo(path, "rgb24");
        const size_t bytes = size_t{GetParam().width} * GetParam().height * 3;
        // The total must match exactly, so a frame too many fails as well as one too few.
        EXPECT_EQ(raw.size(), animation.frames.size() * bytes);
        // An empty result cannot equal a real frame, so short output fails the caller's comparison
        // instead of being read past its end.
        if (raw.size() < (k + 1) * bytes) return {};
        return std::vector<uint8_t>(raw.begin() + static_cast<long>(k * bytes), raw.begin() + static_cast<long>((k + 1) * bytes));
    }
    pwtest::TempFolder tmp;
    deep::Animation animation;
    std::string path;
    std::vector<uint8_t> raw;
};

TEST_P(PwtoolDeepFlic, FramesAndConvertWriteTrueColourPngsAsFfmpegDecodes) {
    if (!made::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    fs::create_directories(tmp.path() / "out");
    ToolRun r = pwtool({"-q", "frames", path, tmp.file("out/%02d.png")}, tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    for (size_t k = 0; k < animation.frames.size(); ++k) {
        // The files are numbered from 1 and padded to two digits: k = 8 is out/09.png and k = 9 is
        // out/10.png.
        const std::string name = (k < 9 ? "out/0" : "out/") + std::to_string(k + 1) + ".png";
        // Starts as the wrong kind, so a PNG that was never read cannot pass for RGB.
        pw_pixels kind = PW_PIXELS_INDEXED;
        const auto png = coreFrames(tmp.file(name), &kind);
        ASSERT_EQ(png.size(), 1u) << name;
        EXPECT_EQ(kind, PW_PIXELS_RGB) << name;
        ASSERT_EQ(png[0], ffmpegFrame(k)) << name;
    }
    r = pwtool({"-q", "convert", path, tmp.file("third.png"), "--frame", "3"}, tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const auto third = coreFrames(tmp.file("third.png"));
    ASSERT_EQ(third.size(), 1u);
    // --frame counts from 1 and ffmpegFrame from 0, so frame 3 is index 2.
    EXPECT_EQ(third[0], ffmpegFrame(2));
}

struct FittedOutput {
    const char* name;
    const char* out;
    bool everyFrame;  // else the first only
};

// Needs no ffmpeg: the expected pixels are the core's own reading of the deep flic, put through
// fittedRgb one frame at a time.
TEST_P(PwtoolDeepFlic, AGifAndAFlicGetEachFrameFittedIntoItsOwnColours) {
    const DeepFile& f = GetParam();
    const auto frames = coreFrames(path);
    ASSERT_EQ(frames.size(), animation.frames.size());
    const FittedOutput outputs[] = {{"GIF", "fitted.gif", true}, {"flic of its first frame", "fitted.flc", false}};
    for (const FittedOutput& o : outputs) {
        // The two commands take their paths in opposite order: convert names the input first, flic
        // the output.
        const std::vector<std::string> args = o.everyFrame
                                                  ? std::vector<std::string>{"-q", "convert", path, tmp.file(o.out)}
                                                  : std::vector<std::string>{"-q", "flic", tmp.file(o.out), path};
        const ToolRun r = pwtool(args, tmp.path());
        ASSERT_EQ(r.status, 0) << o.name << ": " << r.err;
        const auto got = coreFrames(tmp.file(o.out));
        // The exact count for the GIF relies on neighbouring frames that differ once fitted, since
        // equal frames in a row may be joined into one.
        ASSERT_EQ(got.size(), o.everyFrame ? frames.size() : 1u) << o.name;
        for (size_t k = 0; k < got.size(); ++k)
            ASSERT_EQ(got[k], fittedRgb(frames[k], f.width, f.height)) << o.name << ": frame " << k + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, PwtoolDeepFlic, ::testing::ValuesIn(kDeepFiles), pwtest::NameField());

// bytes is a plain function pointer, so the lambdas in the table cannot capture anything, and a
// file is built when its test runs. reason is searched for as a part of standard error, so it must
// follow the core's wording.
struct BrokenFile {
    const char* name;
    Bytes (*bytes)();
    const char* reason;
    bool header;  // the header is refused, so info is too; else info tells the header
};

void PrintTo(const BrokenFile& f, std::ostream* os) { *os << f.name; }

// Builds an 8x4 flic of two frames. The given chunks make up the first and the second is sound, so
// the reasons that name a frame name frame 1.
Bytes ofDepth(uint16_t type, uint16_t depth, std::initializer_list<Bytes> chunks) {
    return made::file(deep::header(type, depth, 2, 8, 4, 40),
                      {made::frame(chunks), made::frame({made::chunk(13, {})})});
}

// The cut pixel chunk holds 8 x 3 + 5 = 29 bytes where 8x4 pixels of 24 bits need 96, so its data
// stops in the second row.
const BrokenFile kBrokenFiles[] = {
    {"an extended flic of 32 bits", [] { return ofDepth(deep::kExtended, 32, {made::chunk(13, {})}); },
     "FLC: the header's depth of 32 bits a pixel is none of 8, 15, 16 and 24", true},
    {"a line delta in a 16-bit flic",
     [] { return ofDepth(deep::kExtended, 16, {made::chunk(12, {0, 0, 1, 0, 0}), made::chunk(13, {})}); },
     "FLC: frame 1: sub-chunk 1 (type 12, line delta) is of a kind that flics of 16 bits a pixel do not hold", false},
    {"pixels cut short in a 24-bit flic",
     [] { return ofDepth(made::kFlc, 24, {made::chunk(26, Bytes(8 * 3 + 5, 0x40))}); },
     "FLC: frame 1: the uncompressed pixel chunk (sub-chunk 1) ends before its data", false},
    {"a chunk past its frame in a 15-bit flic",
     [] {
         Bytes c = made::chunk(25, Bytes(4, 1));
         // Overwrites the low byte of the chunk's little-endian size, which then claims 200 bytes
         // where a few are held. It is done before the frame is built around the chunk.
         c[0] = 200;
         return ofDepth(made::kFlc, 15, {c});
     },
     "FLC: frame 1: sub-chunk 1 (type 25) claims 200 bytes", false},
};

class PwtoolBrokenDeepFlic : public ::testing::TestWithParam<BrokenFile> {};

// A deep-colour flic with a damaged frame is refused whole, as one whose header the core
// refuses: every command names the file and gives the core's reason, nothing is written.
TEST_P(PwtoolBrokenDeepFlic, IsRefusedByEveryCommandWithTheCoresReasonAndNothingWritten) {
    pwtest::TempFolder tmp;
    const std::string in = tmp.file("broken.flc");
    made::save(in, GetParam().bytes());
    const ToolRun info = pwtool({"info", in}, tmp.path());
    EXPECT_EQ(info.status, GetParam().header ? 1 : 0) << info.err;
    // Compares two truths, so the reason must be present when the header is refused and absent
    // when only a frame is damaged.
    EXPECT_EQ(info.err.find(GetParam().reason) != std::string::npos, GetParam().header) << info.err;
    // The outputs all lie directly in the temporary folder, because the scan at the end does not
    // look into subfolders.
    const std::vector<std::vector<std::string>> commands = {
        {"convert", in, tmp.file("o.png")},
        {"convert", in, tmp.file("o.gif")},
        {"convert", in, tmp.file("o.bmp"), "--fit"},
        {"frames", in, tmp.file("f%02d.png")},
        {"thumbnail", in, tmp.file("t.png")},
        {"flic", tmp.file("o.flc"), in},
    };
    for (const auto& args : commands) {
        const ToolRun r = pwtool(args, tmp.path());
        // EXPECT lets the remaining commands run after one fails. The status is 1, unlike the 2
        // that pwtool gives for options it does not take, such as --fit with a PNG.
        EXPECT_EQ(r.status, 1) << args[0] << " " << args.back() << ": " << r.err;
        EXPECT_NE(r.err.find(in + ": "), std::string::npos) << args[0] << ": " << r.err;
        // --fit is refused for every deep flic, before the file is read through.
        if (args.back() != "--fit") {
            EXPECT_NE(r.err.find(GetParam().reason), std::string::npos) << args[0] << ": " << r.err;
        }
    }
    std::vector<std::string> left;
    // Whatever is found besides the input and stderr.txt counts as left over, even an empty or
    // half-written output.
    for (const auto& e : fs::directory_iterator(tmp.path()))
        if (e.path() != in && e.path().filename() != "stderr.txt") left.push_back(e.path().filename().string());
    // Comparing the lists, not their sizes, makes a failure print the names of the files left
    // behind.
    EXPECT_EQ(left, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Files, PwtoolBrokenDeepFlic, ::testing::ValuesIn(kBrokenFiles), pwtest::NameField());

}  // namespace
