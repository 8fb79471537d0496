// SPDX-License-Identifier: MIT
// pwtool on cut-off and damaged files: the core's partial picture is written, with a
// warning that gives the core's reason, and a file the core refuses is refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/bmp_fixture.h"
#include "support/flic_writer.h"
#include "support/headless_env.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;
using pwtest::pwtool;
using pwtest::ToolRun;

constexpr int kWidth = 8, kHeight = 6;

// An 8-bit BMP of distinct indices (none 0), cut after the bottom two of its six rows.
std::vector<uint8_t> cutBmp() {
    pwtest::BmpFixture bmp;
    bmp.width = kWidth;
    bmp.height = kHeight;
    bmp.colors = pwtest::distinctColors(64);
    bmp.pixels = pwtest::indices(kWidth, kHeight, [](int x, int y) { return 1 + x + y * kWidth; });
    std::vector<uint8_t> bytes = bmp.bytes();
    bytes.resize(bmp.dataOffset() + 2 * bmp.paddedRow());
    return bytes;
}

// The index at (x, y, top row 0) of an uncompressed 8-bit BMP.
int bmpIndex(const std::vector<uint8_t>& bmp, int x, int y) {
    const int height = static_cast<int>(pwtest::le32At(bmp, 22));
    const size_t stride = (pwtest::le32At(bmp, 18) + 3) & ~size_t{3};
    return bmp.at(pwtest::le32At(bmp, 10) + static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x));
}

bool isOneWarning(const std::string& err, const std::string& file, const std::string& lead) {
    const std::string start = "pwtool: " + file + ": warning: " + lead;
    return err.rfind(start, 0) == 0 && err.size() > start.size() + 2 && err.ends_with(".\n") &&
           err.find('\n') == err.size() - 1;
}

TEST(PwtoolBroken, ACutOffPictureIsWrittenWithTheRowsTheFileHoldsAndTheCoresReason) {
    pwtest::TempFolder tmp;
    const std::string cut = tmp.file("cut.bmp");
    pwtest::writeBytes(cut, cutBmp());
    const ToolRun r = pwtool({"convert", cut, tmp.file("out.bmp")}, tmp.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(isOneWarning(r.err, cut, "partly read: BMP: ")) << r.err;
    const std::vector<uint8_t> out = pwtest::readBytes(tmp.file("out.bmp"));
    ASSERT_GT(out.size(), 54u);
    ASSERT_EQ(pwtest::le32At(out, 18), uint32_t{kWidth});
    ASSERT_EQ(pwtest::le32At(out, 22), uint32_t{kHeight});
    // The file holds the bottom rows (a BMP's first); the rows it lost stay index 0.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            EXPECT_EQ(bmpIndex(out, x, y), y >= kHeight - 2 ? 1 + x + y * kWidth : 0) << x << "," << y;
}

// Every command that reads the picture tells the same warning and goes on.
TEST(PwtoolBroken, EveryCommandWarnsOfAPartialPictureAndWritesIt) {
    pwtest::TempFolder tmp;
    const std::string cut = tmp.file("cut.bmp");
    pwtest::writeBytes(cut, cutBmp());
    struct Command {
        std::vector<std::string> args;
        std::string written;  // the file it writes; empty for info
    };
    const Command commands[] = {
        {{"convert", cut, tmp.file("c.png")}, tmp.file("c.png")},
        {{"convert", "--format", "gif", cut, tmp.file("c.data")}, tmp.file("c.data")},
        {{"thumbnail", "-s", "4", cut, tmp.file("t.png")}, tmp.file("t.png")},
        {{"flic", tmp.file("f.flc"), cut}, tmp.file("f.flc")},
        {{"info", cut}, ""},
    };
    for (const Command& c : commands) {
        const ToolRun r = pwtool(c.args, tmp.path());
        EXPECT_EQ(r.status, 0) << c.args[0] << ": " << r.err;
        EXPECT_TRUE(isOneWarning(r.err, cut, "partly read: BMP: ")) << c.args[0] << ": " << r.err;
        EXPECT_TRUE(c.written.empty() || fs::exists(c.written)) << c.written;
    }
    EXPECT_EQ(pwtool({"info", cut}, tmp.path()).out, "cut.bmp\n8x6 pixels\n8 bits a pixel, compression: none\n64 colors\n");
    // -q keeps the warning to itself.
    const ToolRun quiet = pwtool({"-q", "convert", cut, tmp.file("q.png")}, tmp.path());
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
}

// A PCX header whose lines cannot hold its width.
std::vector<uint8_t> narrowLinesPcx() {
    std::vector<uint8_t> pcx(128 + 64, 0);
    pcx[0] = 10;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    pcx[8] = 87;  // 88 x 52
    pcx[10] = 51;
    pcx[65] = 1;
    pcx[66] = 12;  // bytes a line
    return pcx;
}

std::vector<uint8_t> bmpWith(int32_t width, int32_t height, uint16_t bits) {
    pwtest::BmpFixture bmp;
    bmp.width = 2;
    bmp.height = 2;
    bmp.colors = pwtest::distinctColors(2);
    bmp.pixels = {0, 1, 1, 0};
    std::vector<uint8_t> bytes = bmp.bytes();
    for (int k = 0; k < 4; ++k) {
        bytes[18 + k] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (8 * k));
        bytes[22 + k] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (8 * k));
    }
    bytes[28] = static_cast<uint8_t>(bits);
    bytes[29] = static_cast<uint8_t>(bits >> 8);
    return bytes;
}

TEST(PwtoolBroken, AFileTheCoreRefusesIsRefusedByEveryCommandWithItsReason) {
    pwtest::TempFolder tmp;
    struct Refusal {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string says;  // the message, or its start when it ends in the core's reason
        bool whole;
    };
    const Refusal refusals[] = {
        {"depth.bmp", bmpWith(2, 2, 3), "cannot be shown: this kind of BMP file is not supported", true},
        {"huge.bmp", bmpWith(60000, 60000, 8), "too large to show: BMP: ", false},
        {"negative.bmp", bmpWith(-2, 2, 8), "cannot be shown: BMP: ", false},
        {"narrow.pcx", narrowLinesPcx(), "cannot be shown: PCX: ", false},
    };
    for (const Refusal& c : refusals) {
        const std::string in = tmp.file(c.name);
        pwtest::writeBytes(in, c.bytes);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"convert", in, tmp.file("out.png")}, {"thumbnail", in, tmp.file("out.png")},
              {"flic", tmp.file("out.flc"), in}, {"info", in}}) {
            const ToolRun r = pwtool(args, tmp.path());
            const std::string start = "pwtool: " + in + ": " + c.says;
            EXPECT_EQ(r.status, 1) << c.name << " " << args[0];
            if (c.whole) {
                EXPECT_EQ(r.err, start + ".\n") << args[0];
            } else {
                EXPECT_TRUE(r.err.rfind(start, 0) == 0 && r.err.size() > start.size() + 2 && r.err.ends_with(".\n"))
                    << args[0] << ": " << r.err;
            }
            EXPECT_FALSE(fs::exists(tmp.file("out.png")) || fs::exists(tmp.file("out.flc"))) << c.name;
        }
    }
}

// A flic of frames filled with value, whose header counts 2 though the file holds 1,
// and whose frame has a second sub-chunk that claims more bytes than the file holds.
void saveDamagedFlic(const std::string& path, uint8_t value) {
    using namespace pwtest::flic;
    Bytes damaged = frame({chunk(15, solidByteRun(8, 4, value)), chunk(16, Bytes(8, 9))});
    // The second sub-chunk's size, past the frame's 16-byte header and the first sub-chunk.
    const size_t at = 16 + 6 + solidByteRun(8, 4, value).size();
    damaged[at + 2] = 0x7F;
    save(path, file(header(kFli, 2, 8, 4, 5), {damaged}));
}

TEST(PwtoolBroken, AFlicsDamagedFirstFrameIsShownAsFarAsItWasDecoded) {
    pwtest::TempFolder tmp;
    const std::string fli = tmp.file("damaged.fli");
    saveDamagedFlic(fli, 3);
    const std::string ends = "pwtool: " + fli + ": warning: the file ends after 1 frame, though its header counts 2.\n";
    // convert: the first frame, as far as the byte run painted it.
    ToolRun r = pwtool({"convert", fli, tmp.file("one.bmp")}, tmp.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(isOneWarning(r.err, fli, "partly read: FLI: ")) << r.err;
    const std::vector<uint8_t> one = pwtest::readBytes(tmp.file("one.bmp"));
    ASSERT_GT(one.size(), 54u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(bmpIndex(one, x, y), 3) << x << "," << y;
    // frames and a GIF: that frame, then the end that the header did not count on.
    fs::create_directory(tmp.path() / "f");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"frames", fli, tmp.file("f/%d.bmp")},
                                                 std::vector<std::string>{"convert", fli, tmp.file("all.gif")}}) {
        r = pwtool(args, tmp.path());
        EXPECT_EQ(r.status, 0) << r.err;
        const size_t line = r.err.find('\n') + 1;
        EXPECT_TRUE(isOneWarning(r.err.substr(0, line), fli, "partly read: FLI: ")) << r.err;
        EXPECT_EQ(r.err.substr(line), ends);
    }
    EXPECT_EQ(pwtest::readBytes(tmp.file("f/1.bmp")), one);
    EXPECT_FALSE(fs::exists(tmp.file("f/2.bmp")));
    EXPECT_TRUE(fs::exists(tmp.file("all.gif")));
    // A second frame is not there to be chosen.
    r = pwtool({"convert", "--frame", "2", fli, tmp.file("two.bmp")}, tmp.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(": frame 2 is not there: the file ends after 1 frame, though its header counts 2.\n"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(tmp.file("two.bmp")));
}

}  // namespace
