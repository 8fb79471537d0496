// SPDX-License-Identifier: MIT
#include "info.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core_commands.h"
#include "gif_input.h"
#include "input_bytes.h"
#include "report.h"
#include "std_streams.h"
#include "tool_program.h"

namespace {

// A JSON string; the name's bytes pass as they are, so a UTF-8 name stays one.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string jsonNumber(double value) {
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string jsonFacts(const std::string& name, FileKind kind, const ToolProgram::Facts& f) {
    std::string out = "{\"name\": " + jsonString(name) + ", \"format\": \"" + f.format +
                      "\", \"width\": " + std::to_string(f.width) +
                      ", \"height\": " + std::to_string(f.height);
    if (kind == FileKind::Flic)
        out += ", \"frames\": " + std::to_string(f.frames) +
               ", \"delay_ms\": " + jsonNumber(f.delayMs);
    else
        out += ", \"colors\": " + std::to_string(f.colors);
    return out + "}";
}

std::string jsonError(const std::string& name, const std::string& why) {
    return "{\"name\": " + jsonString(name) + ", \"error\": " + jsonString(sentence(why)) + "}";
}

// The Info box's title: the file's name, past its folders.
std::string titleOf(const std::string& file) { return file.substr(file.rfind('/') + 1); }

// A flic's Info as the window's Info box gives it, from the header the core read: its
// title, sizes and the frames the header counts. False when the window would not open
// it, or its title is longer than the window's room for one.
bool flicInfo(const std::string& file, const Options& o, const std::vector<uint8_t>& bytes, std::string& shown) {
    if (titleOf(file).size() >= 255) return false;
    const std::optional<FlicFacts> flic = flicFacts(bytes);
    if (!flic) return false;
    if (!o.json) {
        shown = titleOf(file) + "\n" + std::to_string(flic->width) + "x" + std::to_string(flic->height) +
                " pixels\n" + std::to_string(flic->frames) + " frames";
        return true;
    }
    // The header's speed: 1/70 s in an FLI file, milliseconds in an FLC file.
    const ToolProgram::Facts f{flic->fli ? "fli" : "flc", flic->width, flic->height, 0, flic->frames,
                               flic->fli ? flic->speed * 1000.0 / 70 : flic->speed};
    shown = jsonFacts(file, FileKind::Flic, f);
    return true;
}

// A still's Info as the window's Info box gives it, when the core shows the still.
bool stillInfo(const std::string& file, const Options& o, const std::vector<uint8_t>& bytes, std::string& shown) {
    if (titleOf(file).size() >= 255) return false;
    const std::optional<StillFacts> still = stillFacts(bytes);
    if (!still) return false;
    if (!o.json) {
        shown = titleOf(file) + "\n" + std::to_string(still->width) + "x" + std::to_string(still->height) +
                " pixels\n" + std::to_string(still->colors) + " colors";
        return true;
    }
    const ToolProgram::Facts f{still->format, still->width, still->height, still->colors, 0, 0};
    shown = jsonFacts(file, FileKind::Bmp, f);
    return true;
}

// The Info of one file, or why there is none; false when there is none.
bool infoOf(const std::string& file, const Options& o, std::string& shown, std::string& why) {
    // The input is read once: what the core does not tell, the program opens from these bytes.
    std::vector<uint8_t> bytes;
    if (!readInput(file, bytes, why)) return false;
    if (flicInfo(file, o, bytes, shown) || stillInfo(file, o, bytes, shown)) return true;
    if (const std::optional<bool> known = gifOrUnknownInfo(file, o.json, bytes, shown, why)) return *known;
    StreamFiles streams;
    const std::string path = streams.input(file, bytes, why);
    if (path.empty()) return false;
    FileKind kind = kindOfFile(path, why);
    if (kind == FileKind::Unknown || kind == FileKind::Unreadable) return false;
    // Info tells the file as the window's Info box does.
    ToolProgram program(o.depth, true);
    // A picture the window cannot show leaves the window as it was, with no Info of its own.
    if (program.open(path, kind, why) != ToolProgram::Opened::Shown) return false;
    shown = o.json ? jsonFacts(file, kind, program.facts(kind)) : program.info(kind);
    // The Info's first line is the file's title; standard input's is "-", as it was
    // named, and a FIFO's its own, not that of the copy that was opened.
    if (path != file && !o.json) {
        // Built anew rather than by replace(), which GCC 12 at -O3 warns of falsely (-Wrestrict).
        const size_t end = std::min(shown.find('\n'), shown.size());
        std::string titled = file.substr(file.rfind('/') + 1);
        titled.append(shown, end, std::string::npos);
        shown = titled;
    }
    return true;
}

}  // namespace

int info(const Options& o) {
    int status = kExitDone;
    bool first = true;
    for (const std::string& file : o.files) {
        std::string shown, why;
        if (!infoOf(file, o, shown, why)) {
            status = fail(inputName(file), why);
            if (o.json) std::printf("%s\n", jsonError(file, why).c_str());
            continue;
        }
        if (o.json)
            std::printf("%s\n", shown.c_str());
        else
            std::printf("%s%s\n", first ? "" : "\n", shown.c_str());
        first = false;
    }
    return status;
}
