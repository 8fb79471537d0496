// SPDX-License-Identifier: MIT
// pwtool flic: pictures read and decoded by the core, with their own values and
// colours, as the frames of an FLI or FLC file, written by the core's writer. A frame
// file that is cut off or damaged gives what the core decoded of it, with a warning.
#include "flic_command.h"

#include <cstdint>
#include <vector>

#include "core_picture.h"
#include "flic_sink.h"
#include "input_bytes.h"
#include "report.h"

namespace {

// One frame's file, read once and decoded by the core as convert decodes its input: a
// still with its own values and colours, or a flic's first frame with its palette.
class Frame {
public:
    bool open(const std::string& path, std::string& why);
    const pw_image* image() const { return image_; }

private:
    std::vector<uint8_t> bytes_;
    CorePicture picture_;
    CoreFlic flic_;
    const pw_image* image_ = nullptr;
};

bool Frame::open(const std::string& path, std::string& why) {
    if (!readInput(path, bytes_, why)) return false;
    const InputKind kind = kindOfBytes(bytes_, why);
    if (kind == InputKind::Unknown) return false;
    Decoded decoded = Decoded::Refused;
    if (kind == InputKind::Flic) {
        if (flic_.open(bytes_, why) != Decoded::Shown) return false;
        decoded = flic_.next(why);
        if (decoded == Decoded::Refused && why.empty()) why = "holds no frame";
        else if (decoded == Decoded::Refused) why = "cannot be shown: " + why;
        image_ = flic_.frame();
        if (decoded != Decoded::Refused && pw_image_kind(image_) == PW_PIXELS_RGB) {
            // A deep-colour frame is fitted into 256 colours, as a true-colour picture is.
            picture_.image = quantized(image_, false);
            image_ = picture_.image.get();
            if (!image_) {
                why = "cannot be fitted into 256 colours: no memory";
                return false;
            }
        }
    } else {
        decoded = decodeStill(bytes_, false, picture_, why);
        image_ = picture_.image.get();
    }
    if (decoded == Decoded::Partial) warn(path, "partly read: " + why);
    return decoded != Decoded::Refused;
}

}  // namespace

int flicCommand(const Options& o) {
    if (o.files.empty()) return usageError("flic takes OUT.flc or OUT.fli and its frames");
    const std::string& out = o.files[0];
    if (out == "-") return usageError("flic writes a file, not standard output");
    if (!isFlicName(out)) return usageErrorAbout(out, "the name must end in .fli or .flc");
    const size_t frames = o.files.size() - 1;
    if (frames == 0) return usageErrorAbout(out, "no frames given");
    if (const std::string over = delayBeyondField(o, isFliName(out), false); !over.empty()) return usageError(over);
    if (frames > kFlicMostFrames)
        return fail(o.files[kFlicMostFrames + 1], "is frame " + std::to_string(kFlicMostFrames + 1) +
                                                      "; a flic holds at most " + asFrames(kFlicMostFrames));
    FlicSink sink(out, o, static_cast<uint32_t>(o.delayMs));
    Progress progress(out, static_cast<long>(frames));
    std::string why;
    for (size_t k = 1; k <= frames; ++k) {
        const std::string& name = o.files[k];
        Frame frame;
        if (!frame.open(name, why) || !sink.add(name, frame.image(), why)) {
            progress.end();
            return fail(name, why);
        }
        progress.at(static_cast<long>(k));
    }
    progress.end();
    return sink.finish(why) ? kExitDone : fail(out, why);
}
