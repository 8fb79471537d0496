// SPDX-License-Identifier: MIT
// Palette files: the colours of a palette, the forms it is written in, and each form's
// reader and writer (one file each: jasc_palette.cpp, gimp_palette.cpp, act_palette.cpp,
// swatch_palette.cpp). Readers check every entry and tell the first fault with its line
// (or, in a binary form, its byte), so that the caller names the file and writes nothing.
#pragma once

#include <pixelwren/pixelwren.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace palettes {

constexpr size_t kMostEntries = 256;

struct Palette {
    std::vector<pw_color> colors;  // 1 to 256 entries
    std::optional<uint16_t> transparent;  // an .act file's transparent entry, when it names one
};

enum class Form { Jasc, Gimp, Act, Swatch };

// The form a palette file's name asks for by its extension (.pal, .gpl, .act, .png), in
// any letter case; none for another name.
std::optional<Form> formOfName(const std::string& path);

// Each reader fills palette from the file's bytes, or gives false with why ("line 4:
// ...", without the file's name).
bool readJasc(const std::vector<uint8_t>& bytes, Palette& palette, std::string& why);
bool readGimp(const std::vector<uint8_t>& bytes, Palette& palette, std::string& why);
bool readAct(const std::vector<uint8_t>& bytes, Palette& palette, std::string& why);

// The bytes of each text and binary form; name is the GIMP palette's Name: field.
std::vector<uint8_t> jascBytes(const Palette& palette);
std::vector<uint8_t> gimpBytes(const Palette& palette, const std::string& name);
std::vector<uint8_t> actBytes(const Palette& palette);

// The swatch: 16 x 16 squares of kSwatchSquare pixels, entry k at row k / 16, column
// k % 16, as an indexed picture whose palette is the entries themselves (so that it reads
// back as the same palette); the squares past the last entry show entry 0.
constexpr uint32_t kSwatchSquare = 16;
pw_image* swatchImage(const Palette& palette);

// Shared by the text readers: one line of a text palette, its number from 1.
struct TextLine {
    std::string text;  // without its line end
    size_t number;
};
std::vector<TextLine> textLines(const std::vector<uint8_t>& bytes);
// Reads "R G B" from the start of text (whitespace apart, each 0 to 255) into color;
// rest gets what follows the third number. why tells what is wrong.
bool readRgb(const std::string& text, pw_color& color, std::string& rest, std::string& why);

}  // namespace palettes
