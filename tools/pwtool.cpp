// SPDX-License-Identifier: MIT
// pwtool: Pixelwren on the command line. Each form reads its inputs once and decodes
// them through the core, writing the file's own values and colours; --fit and --colors
// run the window's own Make on the headless screen (fit_commands.h).
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "batch_convert.h"
#include "core_commands.h"
#include "core_picture.h"
#include "fit_commands.h"
#include "flic_command.h"
#include "gif_input.h"
#include "info.h"
#include "input_bytes.h"
#include "options.h"
#include "output_options.h"
#include "palette_command.h"
#include "pwtool_main.h"
#include "report.h"
#include "std_streams.h"
#include "workers.h"

namespace {

constexpr const char* kVersion = "pwtool " PW_PROJECT_VERSION;

constexpr const char* kFormatWanted =
    " must end in .bmp, .pcx, .png or .gif, or --format must give the format";
constexpr const char* kFitFormats = "--fit and --colors write BMP or PCX, as the window's Make does";
// The window's Make, which --fit and --colors follow, takes what the program shows: no
// flic that only the core reads.
constexpr const char* kNoFitOfDeepFlics =
    "is a deep-colour flic, which --fit and --colors do not take (the window's Make fits 8-bit pictures)";

constexpr const char* kJobsApply = "--jobs goes with -o DIR, or with a GIF output (its threads)";

// Also covers --colors, which sets fit when the command line is read.
bool fitsTheFormat(const Options& o, OutputFormat format) {
    return !o.fit || format == OutputFormat::Bmp || format == OutputFormat::Pcx;
}

// The output's format: --format, or else the extension of OUT or of the pattern.
std::optional<OutputFormat> formatFor(const Options& o, const std::string& out) {
    // --format wins over the extension, so "a.bmp" with --format png is written as PNG.
    return o.format ? o.format : formatOfName(out);
}

int convert(const Options& o) {
    if (const std::string refused = optionNotApplying(o); !refused.empty()) return usageError(refused);
    if (!o.paletteFile.empty()) return convertOntoPalette(o);
    if (!o.outputDir.empty()) return convertBatch(o);
    if (o.files.size() != 2) return usageError(o.jobs ? kJobsApply : "convert takes IN and OUT");
    // One conversion takes --jobs as the threads its GIF's frames are coded on.
    if (o.jobs && formatFor(o, o.files[1]) != OutputFormat::Gif) return usageError(kJobsApply);
    const std::string& in = o.files[0];
    const std::string& out = o.files[1];
    if (!o.format && isFlicName(out)) return convertGifToFlic(o);
    const std::optional<OutputFormat> format = formatFor(o, out);
    if (!format && out == "-") return usageError("writing to standard output needs --format");
    if (!format) return usageErrorAbout(out, std::string("the name") + kFormatWanted);
    if (!fitsTheFormat(o, *format)) return usageError(kFitFormats);
    if (const std::string over = delayBeyondField(o, false, *format == OutputFormat::Gif); !over.empty())
        return usageError(over);
    if (out == "-" && !standardOutputTakesBinary())
        return fail(outputName(out), "is a terminal; binary output is not written to one");
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readInput(in, bytes, why)) return fail(inputName(in), why);
    if (o.fit && isGifBytes(bytes)) return usageError("--fit and --colors do not apply to a GIF input");
    if (o.frame != 1 && isGifBytes(bytes) && *format == OutputFormat::Gif) return usageError(kGifHoldsEveryFrame);
    if (o.fit && coreOnlyFlic(bytes)) return fail(inputName(in), kNoFitOfDeepFlics);
    return o.fit ? convertFitted(o, in, out, *format, bytes) : convertStill(o, in, out, *format, bytes);
}

// The widest field a pattern may ask for: a frame's name is at most 4095 bytes, so a
// wider one could name no frame, and printf would spend its time padding it.
constexpr size_t kWidestField = 4095;

bool narrowEnough(const std::string& digits) {
    const size_t first = digits.find_first_not_of('0');
    return first == std::string::npos || digits.size() - first < 5 ||
           (digits.size() - first == 4 && std::stoul(digits.substr(first)) <= kWidestField);
}

// Checks that a pattern holds exactly one integer conversion, of a width that can name
// a file, and nothing else that printf would read.
bool validPattern(const std::string& pattern) {
    int conversions = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < pattern.size() && std::strchr("0-+ ", pattern[j])) ++j;
        const size_t digits = j;
        while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j]))) ++j;
        if (!narrowEnough(pattern.substr(digits, j - digits))) return false;
        if (j >= pattern.size() || (pattern[j] != 'd' && pattern[j] != 'i' && pattern[j] != 'u'))
            return false;
        ++conversions;
        i = j;
    }
    return conversions == 1;
}

int frames(const Options& o) {
    if (o.files.size() != 2) return usageError("frames takes IN and OUTPATTERN");
    const std::string& in = o.files[0];
    const std::string& pattern = o.files[1];
    if (pattern == "-") return usageError("frames writes one file a frame, not standard output");
    if (!validPattern(pattern))
        return usageErrorAbout(pattern, "the pattern needs one %d (such as %04d), at most " +
                                            std::to_string(kWidestField) + " wide");
    const std::optional<OutputFormat> format = formatFor(o, pattern);
    if (!format) return usageErrorAbout(pattern, std::string("the pattern") + kFormatWanted);
    if (!fitsTheFormat(o, *format)) return usageError(kFitFormats);
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readInput(in, bytes, why)) return fail(inputName(in), why);
    if (isGifBytes(bytes)) {
        if (o.fit) return usageError("--fit and --colors do not apply to a GIF input");
        return framesOfGif(inputName(in), pattern, *format, o.count, bytes);
    }
    if (o.fit && coreOnlyFlic(bytes)) return fail(inputName(in), kNoFitOfDeepFlics);
    if (o.fit) return framesFitted(o, in, pattern, *format, bytes);
    const InputKind kind = kindOfBytes(bytes, why);
    if (kind == InputKind::Unknown) return fail(inputName(in), why);
    if (kind != InputKind::Flic) return fail(inputName(in), "not an FLI or FLC file");
    return framesOfFlic(inputName(in), pattern, *format, o.count, workersFor(o.jobs), bytes);
}

// Whether the file name's last part has an extension at all.
bool hasExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = last.rfind('.');
    return dot != std::string::npos && dot != 0;
}

int thumbnail(const Options& o) {
    if (o.files.size() != 2) return usageError("thumbnail takes IN and OUT.png");
    const std::string& in = o.files[0];
    const std::string& out = o.files[1];
    if (out == "-") return usageError("thumbnail writes a file, not standard output");
    // The format OUT's extension names; a name without one gets PNG, as thumbnailers ask.
    const std::optional<OutputFormat> format = hasExtension(out) ? formatOfName(out) : OutputFormat::Png;
    if (!format) return usageError(out + ": a thumbnail is written as .png, .bmp, .pcx or .gif");
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readInput(in, bytes, why)) return fail(inputName(in), why);
    return thumbnailStill(o, in, out, *format, bytes);
}

int run(const Options& o) {
    if (o.command == "--help" || o.command == "-h") {
        std::fputs(kUsageText, stdout);
        return kExitDone;
    }
    if (o.command == "--version") {
        std::puts(kVersion);
        return kExitDone;
    }
    if (o.command == "info") {
        if (o.files.empty()) return usageError("info takes one or more files");
        return info(o);
    }
    if (o.command == "thumbnail") return thumbnail(o);
    if (o.command == "flic") return flicCommand(o);
    if (o.command == "palette") return paletteCommand(o);
    return o.command == "convert" ? convert(o) : frames(o);
}

}  // namespace

int pwtoolMain(int argc, char** argv) {
    // A reader that goes away early (| head) gives a failed write, told as such, not a
    // death by signal.
    std::signal(SIGPIPE, SIG_IGN);
    Options o;
    std::string error = parseCommandLine(argc, argv, o);
    if (!error.empty()) return usageError(error);
    setQuiet(o.quiet);
    setPngEffort(o.optimize ? 1 : 0);
    const int status = run(o);
    std::string why;
    if (!flushStandardOutput(why)) return fail("standard output", why);
    return status;
}
