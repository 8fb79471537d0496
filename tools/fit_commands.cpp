// SPDX-License-Identifier: MIT
#include "fit_commands.h"

#include "../core/flic/flic_header.h"
#include "core_commands.h"
#include "outputs.h"
#include "report.h"
#include "std_streams.h"
#include "tool_program.h"

namespace {

bool emptyFlicHeader(const std::vector<uint8_t>& bytes) {
    return pwcore::flic::sizeFieldsEmpty(bytes.data(), bytes.size());
}

// Opens IN, read already into bytes, as the window's Open does; why, when the program
// did not show it.
bool openInput(StreamFiles& streams, ToolProgram& program, const std::string& in, const std::vector<uint8_t>& bytes,
               FileKind& kind, std::string& why) {
    const std::string path = streams.input(in, bytes, why);
    if (path.empty()) return false;
    kind = kindOfFile(path, why);
    if (kind == FileKind::Unknown || kind == FileKind::Unreadable) return false;
    // The window shows a flic whose header gives it no width or height as an empty
    // picture that Make cannot write: such a header is refused here, as the core tells it.
    if (kind == FileKind::Flic && emptyFlicHeader(bytes)) {
        if (flicFacts(bytes, why)) why = "cannot be shown: the header gives the picture no width or height";
        return false;
    }
    return program.open(path, kind, why) == ToolProgram::Opened::Shown;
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
        if (!writeOutput(program, format, name, 0, why)) {
            progress.end();
            return fail(name, why);
        }
        progress.at(k);
    }
    return kExitDone;
}

}  // namespace

int convertFitted(const Options& o, const std::string& in, const std::string& out, OutputFormat format,
                  const std::vector<uint8_t>& bytes) {
    StreamFiles streams;
    ToolProgram program(o.depth, o.dither);
    FileKind kind;
    std::string why;
    if (!openInput(streams, program, in, bytes, kind, why)) return fail(inputName(in), why);
    // Every output is indexed: a true-colour picture reaches it fitted.
    if (program.trueColor())
        note(inputName(in), std::string("true colour fitted into 236 colours") + (o.dither ? ", dithered" : ""));
    if (kind != FileKind::Flic && o.frame != 1) return fail(inputName(in), "--frame applies to flics only");
    if (kind == FileKind::Flic && !stepToFrame(program, o.frame, why)) return fail(inputName(in), why);
    const std::string target = streams.output(out, format, why);
    if (target.empty() || !writeOutput(program, format, target, o.colors, why))
        return fail(outputName(out), why);
    if (!streams.finishOutput(why)) return fail(outputName(out), why);
    return kExitDone;
}

int framesFitted(const Options& o, const std::string& in, const std::string& pattern, OutputFormat format,
                 const std::vector<uint8_t>& bytes) {
    StreamFiles streams;
    ToolProgram program(o.depth);
    FileKind kind;
    std::string why;
    if (!openInput(streams, program, in, bytes, kind, why)) return fail(inputName(in), why);
    if (kind != FileKind::Flic) return fail(inputName(in), "not an FLI or FLC file");
    const long counted = program.frameCount();
    return writeFrames(program, inputName(in), pattern, format,
                       o.count < 0 || o.count > counted ? counted : o.count);
}
