// SPDX-License-Identifier: MIT
// pwtool flic: pictures that the kit opens, with their own values and colours, as the
// frames of an FLI or FLC file.
#include "flic_command.h"

#include "flic_sink.h"
#include "report.h"
#include "tool_program.h"

namespace {

// Opens a frame as convert opens its input, with its own values and colours.
bool openFrame(ToolProgram& program, const std::string& frame, PwColorTable& table, std::string& why) {
    FileKind kind = kindOfFile(frame, why);
    if (kind == FileKind::Unknown || kind == FileKind::Unreadable) return false;
    if (program.open(frame, kind, why) != ToolProgram::Opened::Shown) return false;
    if (program.ownColors(table)) return true;
    why = "its own colours are not known";
    return false;
}

}  // namespace

int flicCommand(const Options& o) {
    if (o.files.empty()) return usageError("flic takes OUT.flc or OUT.fli and its frames");
    const std::string& out = o.files[0];
    if (out == "-") return usageError("flic writes a file, not standard output");
    if (!isFlicName(out)) return fail(out, "the name must end in .fli or .flc");
    const size_t frames = o.files.size() - 1;
    if (frames == 0) return fail(out, "no frames given");
    if (frames > kPwFlicMaxFrames)
        return fail(o.files[kPwFlicMaxFrames + 1], "is frame " + std::to_string(kPwFlicMaxFrames + 1) +
                                                       "; a flic holds at most " + asFrames(kPwFlicMaxFrames));
    ToolProgram program(o.depth, false);
    FlicSink sink(out, o, static_cast<uint32_t>(o.delayMs));
    Progress progress(out, static_cast<long>(frames));
    std::string why;
    for (size_t k = 1; k <= frames; ++k) {
        const std::string& frame = o.files[k];
        PwColorTable table;
        if (!openFrame(program, frame, table, why) ||
            !sink.add(frame, static_cast<uint16_t>(app.imageWidth), static_cast<uint16_t>(app.imageHeight), table, why)) {
            progress.end();
            return fail(frame, why);
        }
        progress.at(static_cast<long>(k));
    }
    progress.end();
    return sink.finish(why) ? kExitDone : fail(out, why);
}
