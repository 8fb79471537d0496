// SPDX-License-Identifier: MIT
#include "output_options.h"

#include <cctype>

namespace {

// Finds an option of convert that does not suit its output. targetOf first reduces the command
// line to a kind of output, then optionNotApplying tests the options against that kind and gives a
// text for the first mismatch. An output whose kind cannot be told passes without a text.
enum class Target { Unknown, Picture, Gif, Fli, Flc };

std::string lowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// What convert writes: a batch's --format (PNG by default), one picture onto a palette,
// a flic by OUT's name, else --format or OUT's extension.
Target targetOf(const Options& o) {
    // The batch comes first because files then holds only inputs, and files[1] must not be read as
    // OUT.
    if (!o.outputDir.empty()) return o.format == OutputFormat::Gif ? Target::Gif : Target::Picture;
    if (!o.paletteFile.empty()) return Target::Picture;
    if (o.files.size() != 2) return Target::Unknown;
    const std::string out = lowerCase(o.files[1]);
    // A given --format overrides a flic's extension, and the size test keeps a bare ".fli" from
    // counting as one.
    if (!o.format && out.size() > 4 && out.ends_with(".fli")) return Target::Fli;
    if (!o.format && out.size() > 4 && out.ends_with(".flc")) return Target::Flc;
    const std::optional<OutputFormat> format = o.format ? o.format : formatOfName(o.files[1]);
    if (!format) return Target::Unknown;
    return *format == OutputFormat::Gif ? Target::Gif : Target::Picture;
}

}  // namespace

std::string optionNotApplying(const Options& o) {
    const Target target = targetOf(o);
    if (target == Target::Unknown) return {};
    const bool flic = target == Target::Fli || target == Target::Flc;
    if (o.delayGiven && target != Target::Gif && !flic)
        return "--delay applies to an animation's frames: GIF and flic outputs";
    if (o.loopGiven && target != Target::Gif) return "--loop applies to GIF outputs";
    if (o.roundColors && target != Target::Fli) return "--round-colors applies to FLI outputs";
    if (flic && o.frame != 1) return "--frame does not apply to a flic, which holds every frame";
    if (flic && o.fit) return "--fit and --colors write BMP or PCX, as the window's Make does";
    return {};
}
