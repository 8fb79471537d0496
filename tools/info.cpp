// SPDX-License-Identifier: MIT
#include "info.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core_commands.h"
#include "gif_input.h"
#include "header_facts.h"
#include "input_bytes.h"
#include "json_text.h"
#include "report.h"
#include "std_streams.h"

namespace {

std::string jsonNumber(double value) {
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// What the Info box tells, as values: colors for a picture, frames and delay for a flic.
struct Facts {
    const char* format;  // bmp, pcx, png, fli or flc
    int width, height, colors;
    unsigned frames;
    double delayMs;  // between frames, as the header's speed gives it
};

// A number with at most places decimals, its trailing zeros left out.
std::string decimal(double value, int places) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", places, value);
    std::string out = text;
    if (out.find('.') == std::string::npos) return out;
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
}

std::string jsonFacts(const std::string& name, bool flic, const Facts& f, const std::optional<HeaderFacts>& header) {
    std::string out = "{\"name\": " + jsonString(name) + ", \"format\": \"" + f.format +
                      "\", \"width\": " + std::to_string(f.width) +
                      ", \"height\": " + std::to_string(f.height);
    if (header)
        out += ", \"bits_per_pixel\": " + std::to_string(header->bitsPerPixel) +
               ", \"compression\": " + jsonString(header->compression);
    if (flic)
        out += ", \"frames\": " + std::to_string(f.frames) +
               ", \"delay_ms\": " + jsonNumber(f.delayMs) + ", \"total_ms\": " + jsonNumber(f.frames * f.delayMs);
    else
        out += ", \"colors\": " + std::to_string(f.colors);
    return out + "}";
}

// The Info box's lines, with the header's bits and compression after the size and, for
// an animation, its speed and whole time after the frames.
std::string infoText(const std::string& title, bool flic, const Facts& f, const std::optional<HeaderFacts>& header) {
    std::string text = title + "\n" + std::to_string(f.width) + "x" + std::to_string(f.height) + " pixels\n";
    if (header)
        text += std::to_string(header->bitsPerPixel) + (header->bitsPerPixel == 1 ? " bit" : " bits") +
                " a pixel, compression: " + header->compression + "\n";
    if (!flic) return text + std::to_string(f.colors) + " colors";
    return text + asFrames(f.frames) + "\n" + decimal(f.delayMs, 2) + " ms a frame, " +
           decimal(f.frames * f.delayMs / 1000, 3) + " s in all";
}

std::string jsonError(const std::string& name, const std::string& why) {
    return "{\"name\": " + jsonString(name) + ", \"error\": " + jsonString(sentence(why)) + "}";
}

// The Info box's title: the file's name, past its folders.
std::string titleOf(const std::string& file) { return file.substr(file.rfind('/') + 1); }

// A flic's Info as the window's Info box gives it, from the header the core read: its
// title, sizes and the frames the header counts.
void flicInfo(const std::string& file, const Options& o, const FlicFacts& flic, const std::vector<uint8_t>& bytes,
              std::string& shown) {
    // The header's speed: 1/70 s in an FLI file, milliseconds in an FLC file.
    const Facts f{flic.fli ? "fli" : "flc", flic.width, flic.height, 0, flic.frames,
                  flic.fli ? flic.speed * 1000.0 / 70 : flic.speed};
    const std::optional<HeaderFacts> header = headerFacts(bytes);
    shown = o.json ? jsonFacts(file, true, f, header) : infoText(titleOf(file), true, f, header);
}

// A still's Info as the window's Info box gives it.
void stillInfo(const std::string& file, const Options& o, const StillFacts& still, const std::vector<uint8_t>& bytes,
               std::string& shown) {
    const Facts f{still.format, still.width, still.height, still.colors, 0, 0};
    const std::optional<HeaderFacts> header = headerFacts(bytes);
    shown = o.json ? jsonFacts(file, false, f, header) : infoText(titleOf(file), false, f, header);
}

// The Info of one file, or why there is none; false when there is none.
bool infoOf(const std::string& file, const Options& o, std::string& shown, std::string& why) {
    std::vector<uint8_t> bytes;
    if (!readInput(file, bytes, why)) return false;
    if (const std::optional<bool> known = gifOrUnknownInfo(file, o.json, bytes, shown, why)) return *known;
    const InputKind kind = kindOfBytes(bytes, why);
    if (kind == InputKind::Unknown) return false;
    if (kind == InputKind::Flic) {
        const std::optional<FlicFacts> flic = flicFacts(bytes, why);
        if (flic) flicInfo(file, o, *flic, bytes, shown);
        return flic.has_value();
    }
    // A picture the window cannot show leaves the window as it was, with no Info of its own.
    const std::optional<StillFacts> still = stillFacts(inputName(file), bytes, why);
    if (still) stillInfo(file, o, *still, bytes, shown);
    return still.has_value();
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
