// SPDX-License-Identifier: MIT
#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "report.h"

// Laid out as help2man reads it (the manual page is made from it): one usage form a
// line, and each tagged paragraph's lines at the column its text starts.
const char* const kUsageText =
    "Usage: pwtool info [--json] FILE...\n"
    "  or:  pwtool convert IN OUT [--format F] [--fit] [--colors 2|16|256] [--dither]\n"
    "  or:  pwtool convert IN OUT [--frame N] [--delay MS] [--loop N] [--round-colors]\n"
    "  or:  pwtool convert IN OUT.gif [--jobs N] [the options above]\n"
    "  or:  pwtool convert IN... -o DIR [--format F] [--jobs N] [the options above]\n"
    "  or:  pwtool frames IN OUTPATTERN [--format F] [--fit] [--count N] [--jobs N]\n"
    "  or:  pwtool thumbnail [-s SIZE] IN OUT.png|OUT.bmp|OUT.pcx|OUT.gif\n"
    "  or:  pwtool flic OUT.flc|OUT.fli [--delay MS] [--round-colors] FRAME...\n"
    "  or:  pwtool palette IN OUT.pal|OUT.gpl|OUT.act|OUT.png [--frame N]\n"
    "  or:  pwtool convert IN OUT --palette FILE [--format F] [--frame N]\n"
    "  or:  pwtool --help | --version\n"
    "Each command also takes --depth 4|8|24 and -q; those that write PNG, --optimize.\n"
    "\n"
    "  info      prints, for each file, what the window's Info box shows: its title,\n"
    "            its size and its colours (BMP, PCX, PNG) or frames (FLI, FLC), with\n"
    "            the header's bits a pixel and compression and a flic's speed and\n"
    "            whole time; a GIF's screen, frames, times played and total time;\n"
    "            with --json, one JSON object a line for each file.\n"
    "  convert   opens IN (a flic at frame N, default 1) and writes OUT with the file's\n"
    "            own pixel values and its whole colour table: BMP, PCX, indexed PNG,\n"
    "            or GIF (a flic's every frame at its speed, looping; a picture as one\n"
    "            frame). IN may be a PNG or a GIF too (its frame N as a picture, each\n"
    "            frame as it is shown). A true-colour IN stays so in BMP (24 bits)\n"
    "            and PNG (RGB); PCX and GIF get it fitted into 256 colours, as\n"
    "            --dither does in any, --fit into 236; standard error tells it.\n"
    "            With -o DIR, each IN is written as DIR/NAME.EXT (EXT from --format,\n"
    "            default png), on N workers at once (--jobs, default one a core),\n"
    "            each as `convert IN DIR/NAME.EXT` writes it; a failed IN is named\n"
    "            and the rest go on.\n"
    "  frames    writes the frames of a flic that its header counts, or of a GIF\n"
    "            (or the first N) through a pattern such as out/f%04d.png, from 1;\n"
    "            a flic's on N workers at once (--jobs, default one a core).\n"
    "  thumbnail  writes IN (a flic's first frame) no larger than SIZE on either side\n"
    "             (default 128), its aspect ratio kept, each pixel the mean colour of\n"
    "             the area it covers (true colour), in the format OUT's extension\n"
    "             names (PNG without one); for file managers.\n"
    "  flic      writes the frames (pictures of one size, with their own values and\n"
    "            colours) as an FLC or FLI file, each shown for --delay MS (default\n"
    "            70). FLI holds 6-bit colours (widened from 6 bits any common way is\n"
    "            exact): --round-colors takes the nearest ones.\n"
    "            convert IN.gif OUT.flc writes an animated GIF's frames at the one speed\n"
    "            that keeps each frame's start within half its delay (or --delay MS).\n"
    "  palette   writes the colours of IN (an animation's frame N, default 1) as a\n"
    "            JASC .pal, a GIMP .gpl, an Adobe .act or a PNG swatch of 16 x 16\n"
    "            squares, by OUT's extension: an indexed picture's whole table, a\n"
    "            true-colour one's colours (over 256, the quantizer's 256).\n"
    "\n"
    "  --palette FILE\n"
    "                      (convert) writes IN in the colours of FILE (.pal, .gpl, .act,\n"
    "                      or a picture's own): each colour that FILE holds exactly, any\n"
    "                      other its nearest entry, which standard error counts.\n"
    "  --delay MS          (convert) shows each frame of a GIF or flic output for MS.\n"
    "  --loop N            (convert) a GIF output plays N times, 0 for ever: by default\n"
    "                      as often as a GIF input, else for ever.\n"
    "  --optimize          writes each PNG as small as the core's writer can, in several\n"
    "                      times the default's time; the pictures are the same.\n"
    "  --jobs N            (convert to one GIF) codes its frames on N threads (default\n"
    "                      one a core; 1: one thread); the bytes are the same on any.\n"
    "  --fit               writes BMP or PCX as the window's Make does: the picture\n"
    "                      fitted into the colours beside the system's. --colors fits too.\n"
    "  --dither            fits a true-colour IN with Floyd-Steinberg dithering.\n"
    "  -                   as IN reads standard input; as OUT writes standard output,\n"
    "                      which needs --format and is never a terminal.\n"
    "  --format F          bmp, pcx, png or gif, in any letter case: the output's format\n"
    "                      (default: OUT's extension).\n"
    "  --depth             the screen depth --fit and --colors run the program at\n"
    "                      (default 24).\n"
    "  -q                  no progress and no warnings; errors are still told.\n"
    "\n"
    "The format of an input file is told by its content, not its name. A cut-off\n"
    "or damaged input is written as far as it could be read, with a warning. While\n"
    "standard error is a terminal, frames and a flic's GIF show their progress\n"
    "there (frame k of n).\n"
    "\n"
    "exit status: 0 done; 1 a file could not be read or written (each is named on\n"
    "standard error); 2 the command line is wrong.\n";

namespace {

// strtol alone does not tell a bad word from a zero, so the result counts only when the whole word
// was a number: "12x" leaves end at the x, an empty word gives 0 without reaching any digit, and a
// number past long's range sets errno. Each of these gives none, so callers test only their own
// range.
std::optional<long> number(const char* text) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would make a good number look out of range.
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || errno) return std::nullopt;
    return v;
}

// The options each command takes.
bool takes(const std::string& command, const std::string& option) {
    // Pairs of a command and an option it accepts. An option without a pair is still read by
    // parseCommandLine and then refused, so a new one needs a pair for each command that takes it.
    static const char* const kTaken[][2] = {
        {"info", "--json"},     {"convert", "--format"}, {"convert", "--colors"},
        {"convert", "--frame"}, {"frames", "--format"},  {"frames", "--count"},
        {"convert", "--fit"},   {"frames", "--fit"},     {"thumbnail", "-s"},
        {"flic", "--delay"},    {"flic", "--round-colors"}, {"convert", "--delay"},
        {"convert", "--round-colors"}, {"convert", "--dither"}, {"convert", "-o"},
        {"convert", "--jobs"},  {"convert", "--palette"}, {"palette", "--frame"},
        {"convert", "--loop"},
        {"convert", "--optimize"}, {"frames", "--optimize"}, {"thumbnail", "--optimize"}, {"palette", "--optimize"},
        {"frames", "--jobs"},
    };
    // These two go with every command, so they have no pairs in the table.
    if (option == "--depth" || option == "-q") return true;
    for (const auto& entry : kTaken)
        if (command == entry[0] && option == entry[1]) return true;
    return false;
}

// Reads one option, and its value from the next word; an error text, or empty.
std::string option(const std::string& a, const char* value, Options& o) {
    // Converted up front because the numeric branches share it. A missing value becomes an empty
    // word and so no number, which lets each of those branches report it with its own range error.
    const std::optional<long> v = number(value ? value : "");
    if (a == "--colors") {
        if (!v || (*v != 2 && *v != 16 && *v != 256)) return "--colors takes 2, 16 or 256";
        o.colors = static_cast<int>(*v);
        // Setting fit here lets optionNotApplying and convertOntoPalette test that one flag and
        // catch both options. With --fit alone, colors stays 0.
        o.fit = true;
    } else if (a == "--frame") {
        if (!v || *v < 1) return "--frame takes a frame number from 1";
        o.frame = *v;
    } else if (a == "--count") {
        // 0 is accepted as a count. The default of -1, which stands for all the frames, cannot be
        // typed, so the two do not mix.
        if (!v || *v < 0) return "--count takes a number of frames";
        o.count = *v;
    } else if (a == "--depth") {
        if (!v || (*v != 4 && *v != 8 && *v != 24)) return "--depth takes 4, 8 or 24";
        o.depth = static_cast<int>(*v);
    } else if (a == "-s") {
        if (!v || *v < 1 || *v > 4096) return "-s takes a size from 1 to 4096";
        o.size = *v;
    } else if (a == "--delay") {
        // This limit, an hour, holds for any output. The 16-bit fields of the formats hold less,
        // which delayBeyondField tests: 700000 passes here and fits an FLI, but is too much for a
        // GIF.
        if (!v || *v < 0 || *v > 3600000) return "--delay takes milliseconds from 0 to 3600000";
        o.delayMs = *v;
        // The default of 70 can be typed too, so this flag, not the value, tells that a delay was
        // asked for.
        o.delayGiven = true;
    } else if (a == "--loop") {
        if (!v || *v < 0 || *v > 65536) return "--loop takes the times to play from 0 (for ever) to 65536";
        o.loops = *v;
        // 0 is both the default and a request to play for ever; only the flag tells them apart.
        o.loopGiven = true;
    } else if (a == "--jobs") {
        // 0 is refused because Options keeps it for the default of one worker a core.
        if (!v || *v < 1 || *v > 1024) return "--jobs takes a number of workers from 1 to 1024";
        o.jobs = *v;
    } else if (a == "-o") {
        // value is null when -o ends the command line. An empty folder is refused as well, since
        // an empty outputDir means that no -o was given.
        if (!value || !*value) return "-o takes a folder";
        o.outputDir = value;
    } else if (a == "--palette") {
        if (!value || !*value) return "--palette takes a palette file";
        o.paletteFile = value;
    } else if (a == "--format") {
        // A null value must be caught here: formatNamed takes a std::string, which cannot be built
        // from null.
        o.format = value ? formatNamed(value) : std::nullopt;
        if (!o.format) return "--format takes bmp, pcx, png or gif";
    }
    // An empty text means the option was accepted. A name with no branch above would end here too,
    // its value dropped in silence, so this chain and hasValue must list the same names.
    return {};
}

// Tells parseCommandLine which options take the next word as their value. A name handled in option
// but absent here would be refused as unknown.
bool hasValue(const std::string& a) {
    return a == "--colors" || a == "--frame" || a == "--count" || a == "--depth" || a == "--format" ||
           a == "-s" || a == "--delay" || a == "--jobs" || a == "-o" || a == "--palette" || a == "--loop";
}

}  // namespace

// The loop sorts the words into command, files and options and checks each value at once; the
// tests after it check the command and whether it takes the options seen. On an error o is left
// partly filled, so its contents count only when the result is empty.
std::string parseCommandLine(int argc, char** argv, Options& o) {
    // The options as typed, kept until the command is known: in "--json convert a b" the option
    // comes first and can be judged only after the loop.
    std::vector<std::string> options;
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An empty word (an unset variable, as often as not) names no file or command.
        if (a.empty()) return "an empty name was given, which names no file";
        // A lone dash names a standard stream and is no option. Reading a[0] relies on the empty
        // word having been refused above. The first word to come here becomes the command, the
        // later ones files.
        if (onlyFiles || a == "-" || a[0] != '-') {
            (o.command.empty() ? o.command : o.files.emplace_back()) = a;
        } else if (a == "--") {
            // Reached only while onlyFiles is unset, so a second "--" is taken as a name.
            onlyFiles = true;
        } else if (a == "--help" || a == "-h" || a == "--version") {
            // Replaces a command already read and ends the parse: in "info --help --bogus" the
            // last word is not looked at. An error in an earlier word has been returned by then.
            o.command = a;
            return {};
        } else if (a == "--optimize") {
            o.optimize = true;
            options.push_back(a);
        } else if (a == "--round-colors") {
            o.roundColors = true;
            options.push_back(a);
        } else if (a == "--json" || a == "-q" || a == "--fit" || a == "--dither") {
            (a == "-q" ? o.quiet : a == "--fit" ? o.fit : a == "--dither" ? o.dither : o.json) = true;
            options.push_back(a);
        } else if (hasValue(a)) {
            // The value is the next word whatever it looks like, so "--format -q" tries -q as a
            // format. Stepping i keeps the loop from reading that word again as a file or an
            // option.
            std::string error = option(a, i + 1 < argc ? argv[++i] : nullptr, o);
            if (!error.empty()) return error;
            // An option may be repeated, and the last value wins: "--frame 2 --frame 5" leaves 5.
            options.push_back(a);
        } else {
            // Words are compared whole, so joined forms such as "--format=png" or "-s64" end here,
            // as does a negative number that no option took as its value.
            return "unknown option " + a;
        }
    }
    if (o.command.empty()) return "no command given";
    // Tested before the options, or a mistyped command would be reported as not taking the first
    // option given.
    if (o.command != "info" && o.command != "convert" && o.command != "frames" && o.command != "thumbnail" &&
        o.command != "flic" && o.command != "palette")
        return "unknown command " + o.command;
    // With several misplaced options, the first in typed order is the one reported.
    for (const std::string& a : options)
        if (!takes(o.command, a)) return o.command + " does not take " + a;
    return {};
}

namespace {

constexpr const char* kTryHelp = "Try 'pwtool --help'.";

}  // namespace

int usageError(const std::string& why) {
    // The text may quote words of the command line, so it is passed as an argument: a percent sign
    // in it is printed and not read as a conversion.
    std::fprintf(stderr, "pwtool: %s\n%s\n", why.c_str(), kTryHelp);
    return kExitUsage;
}

int usageErrorAbout(const std::string& file, const std::string& why) {
    std::fprintf(stderr, "pwtool: %s: %s\n%s\n", file.c_str(), sentence(why).c_str(), kTryHelp);
    return kExitUsage;
}

// The longest delays the 16-bit fields hold, in whole milliseconds: 65535 seventieths
// of a second for FLI's speed, 65535 hundredths for GIF's delay.
constexpr long kFliMostDelayMs = 65535L * 1000 / 70;
// A hundredth of a second is 10 ms, so this is exactly 655350. The FLI limit does not divide
// evenly: 65535000 / 70 is cut to 936214, so a delay at the limit still fits its field.
constexpr long kGifMostDelayMs = 65535L * 10;

std::string delayBeyondField(const Options& o, bool fli, bool gif) {
    // The default of 70 ms fits either field, so only a typed delay needs the tests.
    if (!o.delayGiven) return {};
    if (fli && o.delayMs > kFliMostDelayMs)
        return "--delay " + std::to_string(o.delayMs) + " is more than an FLI file's speed holds: at most " +
               std::to_string(kFliMostDelayMs) + " ms (65535 seventieths of a second)";
    // With both flags set, a delay past both limits is told by the FLI test first; one between
    // 655350 and 936214 is caught only here.
    if (gif && o.delayMs > kGifMostDelayMs)
        return "--delay " + std::to_string(o.delayMs) + " is more than a GIF's delay holds: at most " +
               std::to_string(kGifMostDelayMs) + " ms (65535 hundredths of a second)";
    return {};
}
