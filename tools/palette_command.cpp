// SPDX-License-Identifier: MIT
#include "palette_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core_picture.h"
#include "input_bytes.h"
#include "palettes/picture_colors.h"
#include "report.h"
#include "std_streams.h"

namespace {

using palettes::Form;
using palettes::Palette;

// The permissions a new file gets: 0666 less the umask.
mode_t newFileMode() {
    // The mask can be read only by setting it, so it is set to 0 and put back at once. A mask of
    // 022 gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// write may take fewer bytes than it was given, so done counts those written and the loop goes on
// from there; an interrupted call is repeated. The fsync has the data stored before writeBytes
// renames the file, and its failure counts as a failed write.
bool writeAllTo(int fd, const std::vector<uint8_t>& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<size_t>(n);
    }
    return fsync(fd) == 0;
}

// The bytes to path, whole: written beside it first, then put in its place, so that a
// failed write leaves an existing file as it was.
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& why) {
    // mkstemp fills in the six X's in place, so it needs a writable string. Standing in path's own
    // folder keeps the temporary file on the same file system, which rename needs.
    std::string temp = path + ".XXXXXX";
    errno = 0;
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        why = notWritten(path, 0);
        return false;
    }
    // mkstemp makes a file that only its owner can use, so the mode is set to that of an ordinary
    // new file.
    bool placed = fchmod(fd, newFileMode()) == 0 && writeAllTo(fd, bytes);
    // close is called first in the chain so that the descriptor is released even after a failed
    // write; rename runs only if everything before it succeeded.
    placed = close(fd) == 0 && placed && std::rename(temp.c_str(), path.c_str()) == 0;
    if (placed) return true;
    // Kept before unlink, which may change errno.
    const int error = errno;
    unlink(temp.c_str());
    why = notWritten(path, error);
    return false;
}

// The GIMP palette's name: the input's file name without its folder and extension.
std::string paletteName(const std::string& in) {
    if (in == "-") return "standard input";
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole word is kept.
    const std::string file = in.substr(in.rfind('/') + 1);
    const size_t dot = file.rfind('.');
    // "b.tar.gif" gives "b.tar", while ".hidden" stays whole.
    return dot == 0 || dot == std::string::npos ? file : file.substr(0, dot);
}

bool writePalette(const Palette& palette, Form form, const std::string& in, const std::string& out,
                  std::string& why) {
    // A swatch is a picture and goes out through writeStill; the other forms are built as bytes in
    // memory for writeBytes.
    if (form == Form::Swatch) {
        const CoreImage swatch(palettes::swatchImage(palette));
        if (!swatch) {
            why = "cannot be written: no memory for the swatch";
            return false;
        }
        return writeStill(swatch.get(), OutputFormat::Png, out, nullptr, why);
    }
    const std::vector<uint8_t> bytes = form == Form::Jasc   ? palettes::jascBytes(palette)
                                       : form == Form::Gimp ? palettes::gimpBytes(palette, paletteName(in))
                                                            : palettes::actBytes(palette);
    return writeBytes(out, bytes, why);
}

// Frame --frame of IN, decoded; a failure is told and its status given in status.
CoreImage inputFrame(const Options& o, const std::string& in, int& status) {
    std::vector<uint8_t> bytes;
    std::string why;
    CoreImage image;
    // Decoding is tried only on input that was read. Either failure leaves image empty, which the
    // next test catches.
    if (readInput(in, bytes, why)) image = palettes::decodeFrame(bytes, o.frame, why);
    if (!image) status = fail(inputName(in), why);
    return image;
}

}  // namespace

// The command line is checked first, OUT's extension included, so a mistake there is told before
// IN is read.
int paletteCommand(const Options& o) {
    if (o.files.size() != 2) return usageError("palette takes IN and OUT");
    const std::string& in = o.files[0];
    const std::string& out = o.files[1];
    if (out == "-") return usageError("palette writes a file, not standard output");
    const std::optional<Form> form = palettes::formOfName(out);
    if (!form) return usageErrorAbout(out, "the name must end in .pal, .gpl, .act or .png");
    int status = kExitDone;
    const CoreImage image = inputFrame(o, in, status);
    // inputFrame has already told the failure, so only its status is passed on.
    if (!image) return status;
    Palette palette;
    bool fitted = false;
    std::string why;
    if (!palettes::colorsOf(image.get(), palette, fitted, why)) return fail(inputName(in), why);
    if (fitted) note(inputName(in), "true colour of more than 256 colours: the quantizer's 256 written");
    if (!writePalette(palette, *form, in, out, why)) return fail(out, why);
    return kExitDone;
}

int convertOntoPalette(const Options& o) {
    if (!o.outputDir.empty()) return usageError("--palette goes with one IN and OUT, not -o DIR");
    // --colors needs no test of its own, since reading it sets fit.
    if (o.fit || o.dither) return usageError("--palette maps onto its own colours: not with --fit, --colors or --dither");
    if (o.files.size() != 2) return usageError("convert takes IN and OUT");
    const std::string& in = o.files[0];
    const std::string& out = o.files[1];
    if (out == "-") return usageError("--palette writes a file, not standard output");
    // --format wins over the extension: with "--format png", out.bmp is written as PNG.
    const std::optional<OutputFormat> format = o.format ? o.format : formatOfName(out);
    if (!format)
        return usageErrorAbout(out, "the name must end in .bmp, .pcx, .png or .gif, or --format must give the format");
    Palette palette;
    std::string why;
    // Read before IN, so a bad palette file is told without decoding the picture.
    if (!palettes::readPaletteFile(o.paletteFile, palette, why)) return fail(inputName(o.paletteFile), why);
    int status = kExitDone;
    const CoreImage image = inputFrame(o, in, status);
    if (!image) return status;
    size_t inexact = 0;
    const CoreImage mapped = palettes::mappedOnto(image.get(), palette, inexact);
    if (!mapped) return fail(inputName(in), "cannot be mapped: no memory");
    // Inexact colours are only noted: the picture is still written and the status stays that of
    // success.
    if (inexact > 0)
        note(inputName(in), std::to_string(inexact) + (inexact == 1 ? " colour" : " colours") +
                                " not in the palette, each given its nearest entry");
    if (!writeStill(mapped.get(), *format, out, nullptr, why)) return fail(out, why);
    return kExitDone;
}
