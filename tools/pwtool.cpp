// SPDX-License-Identifier: MIT
// pwtool: the kit on the command line. Each form runs the program's own commands on
// the headless screen, then writes the file's own values and colours (or, with --fit,
// the files the window's Make writes).
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "batch_convert.h"
#include "core_commands.h"
#include "flic_command.h"
#include "gif_input.h"
#include "info.h"
#include "input_bytes.h"
#include "options.h"
#include "output_options.h"
#include "outputs.h"
#include "palette_command.h"
#include "report.h"
#include "std_streams.h"
#include "thumbnail.h"
#include "tool_program.h"

namespace {

constexpr const char* kVersion = "pwtool " PW_PROJECT_VERSION;

constexpr const char* kFormatWanted =
    " must end in .bmp, .pcx, .png or .gif, or --format must give the format";
constexpr const char* kFitFormats = "--fit and --colors write BMP or PCX, as the window's Make does";

bool fitsTheFormat(const Options& o, OutputFormat format) {
    return !o.fit || format == OutputFormat::Bmp || format == OutputFormat::Pcx;
}

// Opens IN, read already into bytes, as the window's Open does; why, when the program
// did not show it.
bool openInput(StreamFiles& streams, ToolProgram& program, const std::string& in, const std::vector<uint8_t>& bytes,
               FileKind& kind, std::string& why) {
    const std::string path = streams.input(in, bytes, why);
    if (path.empty()) return false;
    kind = kindOfFile(path, why);
    if (kind == FileKind::Unknown) kindOfBytes(bytes, why);  // whose words name every format read
    if (kind == FileKind::Unknown || kind == FileKind::Unreadable) return false;
    return program.open(path, kind, why) == ToolProgram::Opened::Shown;
}

// The output's format: --format, or else the extension of OUT or of the pattern.
std::optional<OutputFormat> formatFor(const Options& o, const std::string& out) {
    return o.format ? o.format : formatOfName(out);
}

// Steps the open flic from its first frame to frame; why, when the flic has no such frame.
bool stepToFrame(ToolProgram& program, long frame, std::string& why) {
    const long counted = program.frameCount();
    if (frame > 1 && frame > counted) {
        why = "--frame " + std::to_string(frame) + " is past the last frame; the file has " +
              asFrames(counted);
        return false;
    }
    for (long k = 2; k <= frame; ++k) {
        if (program.nextFrame()) continue;
        why = "frame " + std::to_string(frame) + " is not there: the file ends after " +
              asFrames(k - 1) + ", though its header counts " + std::to_string(counted);
        return false;
    }
    return true;
}

int convert(const Options& o) {
    if (const std::string refused = optionNotApplying(o); !refused.empty()) return usageError(refused);
    if (!o.paletteFile.empty()) return convertOntoPalette(o);
    if (!o.outputDir.empty()) return convertBatch(o);
    if (o.jobs) return usageError("--jobs goes with -o DIR");
    if (o.files.size() != 2) return usageError("convert takes IN and OUT");
    const std::string& in = o.files[0];
    const std::string& out = o.files[1];
    if (!o.format && isFlicName(out)) return convertGifToFlic(o);
    const std::optional<OutputFormat> format = formatFor(o, out);
    if (!format && out == "-") return usageError("writing to standard output needs --format");
    if (!format) return fail(out, std::string("the name") + kFormatWanted);
    if (!fitsTheFormat(o, *format)) return usageError(kFitFormats);
    if (out == "-" && !standardOutputTakesBinary())
        return fail(outputName(out), "is a terminal; binary output is not written to one");
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readInput(in, bytes, why)) return fail(inputName(in), why);
    if (o.fit && isGifBytes(bytes)) return usageError("--fit and --colors do not apply to a GIF input");
    if (o.frame != 1 && isGifBytes(bytes) && *format == OutputFormat::Gif) return usageError(kGifHoldsEveryFrame);
    if (!o.fit)
        if (const std::optional<int> status = convertStill(o, in, out, *format, bytes)) return *status;
    // The program's writers know no loop count and no other speed.
    if (*format == OutputFormat::Gif && (o.delayGiven || o.loopGiven))
        return fail(inputName(in), "--delay and --loop need a file that the core reads whole");
    StreamFiles streams;
    ToolProgram program(o.depth, o.fit, o.dither);
    FileKind kind;
    if (!openInput(streams, program, in, bytes, kind, why)) return fail(inputName(in), why);
    // Every output is indexed: a true-colour picture reaches it fitted.
    if (program.trueColor())
        note(inputName(in), std::string("true colour fitted into ") + (o.fit ? "236" : "256") + " colours" +
                                (o.dither ? ", dithered" : ""));
    if (kind != FileKind::Flic && o.frame != 1)
        return fail(inputName(in), "--frame applies to flics only");
    const bool animated = kind == FileKind::Flic && *format == OutputFormat::Gif;
    if (animated && o.frame != 1)
        return fail(inputName(in), "--frame does not apply to a flic's GIF, which holds every frame");
    if (kind == FileKind::Flic && !stepToFrame(program, o.frame, why))
        return fail(inputName(in), why);
    const std::string target = streams.output(out, *format, why);
    Progress progress(inputName(in), animated ? program.frameCount() : 0);
    if (target.empty() || !writeOutput(program, *format, target, {o.colors, animated, &progress}, why))
        return fail(outputName(out), why);
    if (!streams.finishOutput(why)) return fail(outputName(out), why);
    return kExitDone;
}

// Checks that a pattern holds exactly one integer conversion and nothing else that
// printf would read.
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
        while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j]))) ++j;
        if (j >= pattern.size() || (pattern[j] != 'd' && pattern[j] != 'i' && pattern[j] != 'u'))
            return false;
        ++conversions;
        i = j;
    }
    return conversions == 1;
}

// Writes frames 1 to last of the open flic; a flic that ends sooner is warned of.
int writeFrames(ToolProgram& program, const std::string& in, const std::string& pattern,
                OutputFormat format, long last) {
    Progress progress(in, last);
    std::string why;
    for (long k = 1; k <= last; ++k) {
        if (k > 1 && !program.nextFrame()) {
            progress.end();
            warn(in, "the file ends after " + asFrames(k - 1) + ", though its header counts " +
                         std::to_string(program.frameCount()));
            break;
        }
        std::string name = frameName(pattern, k);
        if (name.empty()) return fail(pattern, "the frame's name is too long");
        if (!writeOutput(program, format, name, {}, why)) {
            progress.end();
            return fail(name, why);
        }
        progress.at(k);
    }
    return kExitDone;
}

int frames(const Options& o) {
    if (o.files.size() != 2) return usageError("frames takes IN and OUTPATTERN");
    const std::string& in = o.files[0];
    const std::string& pattern = o.files[1];
    if (pattern == "-") return usageError("frames writes one file a frame, not standard output");
    if (!validPattern(pattern)) return fail(pattern, "the pattern needs one %d (such as %04d)");
    const std::optional<OutputFormat> format = formatFor(o, pattern);
    if (!format) return fail(pattern, std::string("the pattern") + kFormatWanted);
    if (!fitsTheFormat(o, *format)) return usageError(kFitFormats);
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readInput(in, bytes, why)) return fail(inputName(in), why);
    if (isGifBytes(bytes)) {
        if (o.fit) return usageError("--fit and --colors do not apply to a GIF input");
        return framesOfGif(inputName(in), pattern, *format, o.count, bytes);
    }
    if (!o.fit && kindOfBytes(bytes, why) == InputKind::Flic)
        if (const std::optional<int> status = framesOfFlic(inputName(in), pattern, *format, o.count, bytes))
            return *status;
    StreamFiles streams;
    ToolProgram program(o.depth, o.fit);
    FileKind kind;
    if (!openInput(streams, program, in, bytes, kind, why)) return fail(inputName(in), why);
    if (kind != FileKind::Flic) return fail(inputName(in), "not a GIF, FLI or FLC file");
    const long counted = program.frameCount();
    return writeFrames(program, inputName(in), pattern, *format,
                       o.count < 0 || o.count > counted ? counted : o.count);
}

int thumbnail(const Options& o) {
    if (o.files.size() != 2) return usageError("thumbnail takes IN and OUT.png");
    const std::string& in = o.files[0];
    const std::string& out = o.files[1];
    if (out == "-") return usageError("thumbnail writes a file, not standard output");
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readInput(in, bytes, why)) return fail(inputName(in), why);
    if (const std::optional<int> status = thumbnailStill(o, in, out, bytes)) return *status;
    StreamFiles streams;
    ToolProgram program(o.depth, false);
    FileKind kind;
    if (!openInput(streams, program, in, bytes, kind, why)) return fail(inputName(in), why);
    if (!writeThumbnail(program, static_cast<int>(o.size), out, why)) return fail(out, why);
    return kExitDone;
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

int main(int argc, char** argv) {
    // A reader that goes away early (| head) gives a failed write, told as such, not a
    // death by signal.
    std::signal(SIGPIPE, SIG_IGN);
    Options o;
    std::string error = parseCommandLine(argc, argv, o);
    if (!error.empty()) return usageError(error);
    setQuiet(o.quiet);
    const int status = run(o);
    std::string why;
    if (!flushStandardOutput(why)) return fail("standard output", why);
    return status;
}
