// SPDX-License-Identifier: MIT
#include "bmp_pillow.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "headless_env.h"

namespace pwtest {

namespace {

// Decodes pictures by running a Python script in a child process. The paths go out through a list
// file and the pictures come back in one result file, as a text line and raw bytes for each path,
// in the same order. All three files live in a scratch folder that belongs to the call.
constexpr const char* kPython = "/usr/bin/python3";

// Reads paths (one a line) and writes, per file, "ok w h" and the RGB bytes, or "no".
constexpr const char* kScript = R"(
import sys, warnings
warnings.simplefilter('ignore')
from PIL import Image
Image.MAX_IMAGE_PIXELS = 1 << 26
listing, out = sys.argv[1], sys.argv[2]
with open(listing) as names, open(out, 'wb') as o:
    for name in names.read().split('\n'):
        if not name:
            continue
        try:
            im = Image.open(name)
            im.load()
            im = im.convert('RGB')
            data = im.tobytes()
            o.write(b'ok %d %d\n' % im.size)
            o.write(data)
        except Exception:
            o.write(b'no\n')
)";

// Closes the quote, adds an escaped one and opens it again: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

// The answer is kept for the whole process; -1 means not asked yet.
bool havePillow() {
    static int known = -1;
    if (known < 0) {
        std::string cmd = std::string(kPython) + " -c 'import PIL' >/dev/null 2>&1";
        known = access(kPython, X_OK) == 0 && std::system(cmd.c_str()) == 0;
    }
    return known == 1;
}

std::vector<PillowPicture> pillowDecode(const std::vector<std::string>& paths) {
    std::vector<PillowPicture> pictures(paths.size());
    TempFolder scratch;
    std::string script = scratch.file("decode.py"), listing = scratch.file("names"), out = scratch.file("out");
    std::ofstream(script) << kScript;
    {
        // The inner scope closes the list, and so flushes it, before Python reads it.
        std::ofstream names(listing);
        for (const std::string& p : paths) names << std::filesystem::absolute(p).string() << '\n';
    }
    std::string cmd = std::string(kPython) + " " + shellQuoted(script) + " " + shellQuoted(listing) + " " + shellQuoted(out);
    // A failed run still gives one entry per path, each with ok false.
    if (std::system(cmd.c_str()) != 0) return pictures;
    std::ifstream in(out, std::ios::binary);
    for (PillowPicture& p : pictures) {
        std::string word;
        if (!(in >> word)) break;
        if (word == "ok") {
            in >> p.width >> p.height;
            // Exactly one byte is dropped, since the first pixel byte may itself look like white
            // space.
            in.get();  // the newline
            p.rgb.resize(size_t(p.width) * size_t(p.height) * 3);
            in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
            // A short read leaves ok false, and the next word then fails and ends the loop.
            p.ok = bool(in);
        } else {
            in.get();
        }
    }
    return pictures;
}

}  // namespace pwtest
