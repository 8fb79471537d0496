// SPDX-License-Identifier: MIT
// JASC palettes (.pal): "JASC-PAL", the version "0100", the count of entries, then one
// "R G B" line an entry; lines end in CR LF, as the format's own files have them (a
// file with bare LF ends is read all the same).
#include <string>

#include "palette.h"

namespace palettes {

namespace {

// Reads and writes JASC text palettes. The reader checks the signature, the version and the count
// in that order, then has readRgb parse each counted line, and stops at the first fault. Faults go
// through lineFault, which puts the line number in why and gives false for the caller to return.
bool lineFault(const TextLine& line, const std::string& what, std::string& why) {
    why = "line " + std::to_string(line.number) + ": " + what;
    return false;
}

// The count on line 3: 1 to 256.
bool readCount(const TextLine& line, size_t& count, std::string& why) {
    const std::string& t = line.text;
    // Nine digits at most, so stoul can neither throw nor overflow: 999999999 fits in 32 bits. A
    // sign or a blank is refused too.
    if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos)
        return lineFault(line, "\"" + t + "\" is not a count of entries", why);
    count = std::stoul(t);
    if (count == 0) return lineFault(line, "the palette holds no entries", why);
    if (count > kMostEntries)
        return lineFault(line, std::to_string(count) + " entries; a palette holds at most 256", why);
    return true;
}

}  // namespace

bool readJasc(const std::vector<uint8_t>& bytes, Palette& palette, std::string& why) {
    const std::vector<TextLine> lines = textLines(bytes);
    if (lines.empty() || lines[0].text != "JASC-PAL")
        return lineFault(lines.empty() ? TextLine{"", 1} : lines[0], "not a JASC palette (no JASC-PAL line)", why);
    if (lines.size() < 2 || lines[1].text != "0100")
        return lineFault(lines.size() < 2 ? TextLine{"", 2} : lines[1], "the version is not 0100", why);
    if (lines.size() < 3) return lineFault({"", 3}, "the count of entries is missing", why);
    size_t count = 0;
    if (!readCount(lines[2], count, why)) return false;
    // Cleared only once the header is accepted; a later fault leaves the entries read so far.
    palette = {};
    for (size_t k = 0; k < count; ++k) {
        if (3 + k >= lines.size())
            return lineFault({"", 4 + k}, "the file ends after " + std::to_string(k) + " of its " +
                                                std::to_string(count) + " entries",
                             why);
        pw_color color{};
        std::string rest, fault;
        // Blanks after the third number leave rest empty and pass; "1 2 3 4" leaves "4" and is
        // refused, with fault still empty.
        if (!readRgb(lines[3 + k].text, color, rest, fault) || !rest.empty())
            return lineFault(lines[3 + k], fault.empty() ? "\"" + lines[3 + k].text + "\" has more than R G B" : fault,
                             why);
        palette.colors.push_back(color);
    }
    for (size_t k = 3 + count; k < lines.size(); ++k)
        if (lines[k].text.find_first_not_of(" \t") != std::string::npos)
            return lineFault(lines[k], "an entry past the " + std::to_string(count) + " that line 3 counts", why);
    return true;
}

std::vector<uint8_t> jascBytes(const Palette& palette) {
    std::string text = "JASC-PAL\r\n0100\r\n" + std::to_string(palette.colors.size()) + "\r\n";
    for (const pw_color& c : palette.colors)
        text += std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue) + "\r\n";
    return {text.begin(), text.end()};
}

}  // namespace palettes
