// SPDX-License-Identifier: MIT
// Pictures through the core: a still decoded from memory with the file's own values
// and colours (a true-colour one fitted into 256 as the window fits it), and written
// by the core's writers, which give the kit's exact writers' bytes.
#pragma once

#include <pixelwren/pixelwren.h>

#include <memory>
#include <string>
#include <vector>

#include "output_format.h"

struct ImageFree {
    void operator()(pw_image* image) const { pw_image_free(image); }
};
using CoreImage = std::unique_ptr<pw_image, ImageFree>;

// One decoded picture, indexed: the values and the table an exact file keeps.
struct CorePicture {
    CoreImage image;
    bool trueColor = false;  // fitted from true colour
    // The colours the file's pixels can hold, as the window's Info counts them (each
    // channel to 8 bits, alpha left out), 0 for an indexed picture. Over 256, the
    // fitting is told.
    uint32_t trueColors = 0;
    // The colours the window's Info box tells; -1 when the core cannot say.
    int32_t infoColors = -1;
};

enum class Decoded {
    Shown,    // picture holds it
    Partial,  // a cut-off or damaged file: picture holds what was decoded, why the core's reason
    Refused   // why tells the reason
};

// Decodes the still in bytes. dither: a true-colour picture's fitting spreads its error;
// keepTrueColor: a true-colour picture stays so, unfitted (its image then RGB).
Decoded decodeStill(const std::vector<uint8_t>& bytes, bool dither, CorePicture& picture, std::string& why,
                    bool keepTrueColor = false);

// Why the core refused bytes, as the window's messages tell it: "not a BMP file", "too
// large to show", "cannot be shown: " and the core's reason. header: the refusal came
// while the header was read.
std::string refusalReason(const pw_reader* reader, pw_result result, const std::vector<uint8_t>& bytes, bool header);

// Whether the kit's writers of BMP, PCX and PNG, whose coordinates are 16 bits signed,
// reach every pixel of a picture of these sides: at most 32768 pixels each. A GIF's
// reach is the whole picture.
bool withinWritersReach(uint32_t width, uint32_t height);

// Writes the image (indexed, or RGB for BMP and PNG) as format (BMP, PCX or PNG) to path, or to memory when path
// is empty (then out gets the bytes); why: the reason when nothing was written.
bool writeStill(const pw_image* image, OutputFormat format, const std::string& path, std::vector<uint8_t>* out,
                std::string& why);

// Why nothing was written to path, told as the system would: the folder's fault, else
// the failed call's (error, the errno it left).
std::string notWritten(const std::string& path, int error);

// One file written by the core's writer: a picture, or an animation's frames one by one.
// Each step's why tells, as writeStill's does, why nothing was written.
class CoreWriter {
public:
    CoreWriter();
    ~CoreWriter();
    CoreWriter(const CoreWriter&) = delete;
    CoreWriter& operator=(const CoreWriter&) = delete;
    // To path, or to memory when toMemory (finish then gives the bytes).
    bool open(OutputFormat format, const std::string& path, bool toMemory, std::string& why);
    // An animation's times to play (GIF: 0 for ever, the default).
    bool setLoops(uint32_t loops, std::string& why);
    bool add(const pw_image* image, uint32_t delayMs, std::string& why);
    bool finish(std::vector<uint8_t>* out, std::string& why);

private:
    bool failed(std::string& why) const;
    pw_writer* writer_ = nullptr;
    std::string path_;
    bool toMemory_ = false;
};

// True when bytes are a flic that only the core reads: an FLC of 15, 16 or 24 bits a
// pixel, or of the extended type, which the window program, 8-bit, cannot show (its
// --fit and --colors do not take one).
bool coreOnlyFlic(const std::vector<uint8_t>& bytes);
// The RGB image fitted into 256 colours by the core's quantizer; none when it cannot be.
CoreImage quantized(const pw_image* rgb, bool dither);

// A flic read frame by frame from memory, each frame with the flic's palette whole.
class CoreFlic {
public:
    CoreFlic();
    ~CoreFlic();
    CoreFlic(const CoreFlic&) = delete;
    CoreFlic& operator=(const CoreFlic&) = delete;
    // Shown when the core reads the header and the window's buffers hold its frames;
    // else Refused, with why.
    Decoded open(const std::vector<uint8_t>& bytes, std::string& why);
    // The frames its header counts.
    uint32_t frames() const { return info_.frames; }
    uint32_t width() const { return info_.width; }
    uint32_t height() const { return info_.height; }
    // The header's speed: speed() / ticksPerSecond() seconds a frame.
    uint32_t speed() const { return info_.speed; }
    uint32_t ticksPerSecond() const { return info_.ticks_per_second; }
    // Decodes the next frame: Shown; Partial when it is cut off or damaged (frame()
    // holds what was decoded, why the core's reason); Refused when there is none. A
    // deep-colour flic's damaged frame is Refused: such a file is refused whole, with
    // nothing written, rather than shown in part.
    Decoded next(std::string& why);
    const pw_image* frame() const { return frame_.get(); }
    // A deep-colour flic (coreOnlyFlic), refused at its first damaged frame.
    bool strict() const { return strict_; }

private:
    bool strict_ = false;
    pw_reader* reader_ = nullptr;
    pw_info info_{};
    CoreImage frame_;
};
