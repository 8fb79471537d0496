// SPDX-License-Identifier: MIT
#include "pcx_reference.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pwtest {
namespace {

// Runs Pillow and ImageMagick as child processes and turns the files they leave into pictures or
// indices. A read picks a scratch name, runs the tool through runCommand, loads the output and
// deletes it, also when the tool fails. Pillow's output is a small format of kDecode's own, parsed
// by readSized, while ImageMagick writes a PPM that magickReadPcx parses itself. A missing tool
// gives the same empty result as a refused file, so tests ask pillowMissing or magickMissing
// first.
constexpr const char* kPython = "/usr/bin/python3";
// The real ImageMagick, not whatever stands first on PATH under its name.
constexpr const char* kMagick = "/usr/bin/convert";

std::string quoted(const std::string& s) {
    std::string out = "'";
    // Within single quotes the shell takes everything literally but the quote itself, so a quote
    // closes the string, adds an escaped one and opens it again: it's becomes 'it'\''s'.
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool runCommand(const std::vector<std::string>& words) {
    std::string line;
    for (const auto& w : words) line += quoted(w) + " ";
    line += ">/dev/null 2>&1";
    int status = std::system(line.c_str());
    // Three failures are told from success here: no child could be started (-1), the shell was
    // ended by a signal, or the status was not 0. A program the shell cannot find gives a nonzero
    // status too.
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string scratchFile(const char* suffix) {
    // The process id keeps test processes that run side by side apart, and the counter keeps the
    // calls within one apart. The counter has no lock, so calls must come from one thread at a
    // time.
    static int counter = 0;
    return (std::filesystem::temp_directory_path() /
            ("pwtest-ref-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + suffix))
        .string();
}

std::vector<uint8_t> slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "W H\n" then the bytes.
std::optional<std::pair<std::pair<int, int>, std::vector<uint8_t>>> readSized(const std::string& path) {
    std::vector<uint8_t> all = slurp(path);
    // Deleted before parsing, so that the early returns below leave no file behind.
    std::filesystem::remove(path);
    // Only the first newline ends the size line; later bytes of the same value are pixels.
    auto nl = std::find(all.begin(), all.end(), '\n');
    if (nl == all.end()) return std::nullopt;
    std::istringstream head(std::string(all.begin(), nl));
    int w = 0, h = 0;
    if (!(head >> w >> h)) return std::nullopt;
    return std::pair{std::pair{w, h}, std::vector<uint8_t>(nl + 1, all.end())};
}

std::optional<RgbPicture> fromRgb(const std::string& path) {
    auto sized = readSized(path);
    if (!sized) return std::nullopt;
    RgbPicture p;
    p.width = sized->first.first;
    p.height = sized->first.second;
    const auto& b = sized->second;
    // The exact size keeps b[i + 1] and b[i + 2] in range below: a 4 x 2 picture must have 24
    // bytes.
    if (b.size() != static_cast<size_t>(p.width) * p.height * 3) return std::nullopt;
    for (size_t i = 0; i < b.size(); i += 3)
        p.pixels.push_back(static_cast<uint32_t>(b[i]) << 16 | static_cast<uint32_t>(b[i + 1]) << 8 | b[i + 2]);
    return p;
}

// Takes the input, the output and a mode. For indices, a one-bit image is widened to one byte a
// pixel, as its raw bytes would pack eight pixels into each; P and L images already have a byte a
// pixel. Other modes end with status 3, which runPython reports as false.
const char* kDecode = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.load()
out = open(sys.argv[2], 'wb')
if sys.argv[3] == 'rgb':
    im = im.convert('RGB')
elif im.mode == '1':
    im = im.point(lambda v: 1 if v else 0, 'L')
elif im.mode not in ('P', 'L'):
    sys.exit(3)
out.write(b'%d %d\n' % im.size)
out.write(im.tobytes())
)";

}  // namespace

std::string pillowMissing() {
    // Tested apart from the import below, so that the skip message tells a missing interpreter
    // from a missing module.
    if (access(kPython, X_OK) != 0) return "no /usr/bin/python3";
    if (!runCommand({kPython, "-c", "import PIL"})) return "no Pillow for /usr/bin/python3";
    return {};
}

std::string magickMissing() {
    if (access(kMagick, X_OK) != 0) return "no ImageMagick convert in /usr/bin";
    if (!runCommand({kMagick, "-version"})) return "ImageMagick convert does not run";
    return {};
}

bool runPython(const std::string& program, const std::vector<std::string>& args) {
    // With -c, Python puts "-c" itself in sys.argv[0], so the first of args is sys.argv[1].
    std::vector<std::string> words{kPython, "-c", program};
    words.insert(words.end(), args.begin(), args.end());
    return runCommand(words);
}

bool runMagick(const std::vector<std::string>& args) {
    std::vector<std::string> words{kMagick};
    words.insert(words.end(), args.begin(), args.end());
    return runCommand(words);
}

std::optional<RgbPicture> pillowReadPcx(const std::string& path) {
    std::string out = scratchFile(".rgb");
    if (!runPython(kDecode, {path, out, "rgb"})) {
        std::filesystem::remove(out);
        return std::nullopt;
    }
    return fromRgb(out);
}

std::optional<std::vector<uint8_t>> pillowPcxIndices(const std::string& path) {
    std::string out = scratchFile(".idx");
    if (!runPython(kDecode, {path, out, "indices"})) {
        // The script opens its output before it looks at the mode, so a refused image can leave an
        // empty file.
        std::filesystem::remove(out);
        return std::nullopt;
    }
    auto sized = readSized(out);
    if (!sized) return std::nullopt;
    return sized->second;
}

std::optional<RgbPicture> magickReadPcx(const std::string& path) {
    std::string ppm = scratchFile(".ppm");
    // Eight bits a channel give the maxval of 255 that the check below insists on, and so one byte
    // a colour.
    if (!runMagick({path, "-depth", "8", ppm})) {
        std::filesystem::remove(ppm);
        return std::nullopt;
    }
    // A binary PPM: P6, width, height, maxval, one whitespace, then the colours.
    std::vector<uint8_t> all = slurp(ppm);
    std::filesystem::remove(ppm);
    std::string text(all.begin(), all.end());
    std::istringstream in(text);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    if (!(in >> magic >> w >> h >> maxval) || magic != "P6" || maxval != 255) return std::nullopt;
    // After maxval the stream stands on the single whitespace, so one further is the first colour
    // byte. Skipping all whitespace could eat colour bytes of the same values.
    size_t start = static_cast<size_t>(in.tellg()) + 1;
    // Too few bytes are refused, while extra ones after the picture are ignored.
    if (all.size() < start + static_cast<size_t>(w) * h * 3) return std::nullopt;
    RgbPicture p;
    p.width = w;
    p.height = h;
    for (size_t i = start; i < start + static_cast<size_t>(w) * h * 3; i += 3)
        p.pixels.push_back(static_cast<uint32_t>(all[i]) << 16 | static_cast<uint32_t>(all[i + 1]) << 8 | all[i + 2]);
    return p;
}

}  // namespace pwtest
