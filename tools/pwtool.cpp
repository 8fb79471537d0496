// pwtool: the kit on the command line. Each form runs the program's own commands on
// the headless screen, so its files are the files the window's Make writes.
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tool_program.h"

namespace {

constexpr const char* kVersion = "pwtool 0.1.0";

constexpr const char* kUsage =
    "usage:\n"
    "  pwtool info FILE...\n"
    "  pwtool convert IN OUT [--colors 2|16|256] [--frame N] [--depth 4|8|24]\n"
    "  pwtool frames IN OUTPATTERN [--count N] [--depth 4|8|24]\n"
    "  pwtool --help | --version\n"
    "\n"
    "info     prints, for each file, what the window's Info box shows: its title, its\n"
    "         size and its colours (BMP, PCX) or frames (FLI, FLC).\n"
    "convert  opens IN as the window's Open does (a flic at frame N, default 1) and\n"
    "         writes OUT as Make does, as BMP or PCX by OUT's extension.\n"
    "frames   writes every frame of a flic through a pattern such as out/f%04d.bmp,\n"
    "         numbered from 1, up to the end of the file or N frames.\n"
    "--depth  the screen depth the program runs at (default 24).\n"
    "The format of an input file is told by its content, not its name.\n";

int fail(const std::string& file, const std::string& why) {
    std::fprintf(stderr, "pwtool: %s: %s\n", file.c_str(), why.c_str());
    return 1;
}

int usageError(const std::string& why) {
    std::fprintf(stderr, "pwtool: %s\n%s", why.c_str(), kUsage);
    return 2;
}

struct Options {
    std::vector<std::string> files;
    int colors = 0;
    long frame = 1;
    long count = -1;
    int depth = 24;
};

std::optional<long> number(const char* text) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || errno) return std::nullopt;
    return v;
}

// Reads the options of a form; gives an error text, or empty.
std::string parse(int argc, char** argv, Options& o) {
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> std::optional<long> {
            if (i + 1 >= argc) return std::nullopt;
            auto v = number(argv[++i]);
            (void)name;
            return v;
        };
        if (a == "--colors") {
            auto v = value("--colors");
            if (!v || (*v != 2 && *v != 16 && *v != 256)) return "--colors takes 2, 16 or 256";
            o.colors = static_cast<int>(*v);
        } else if (a == "--frame") {
            auto v = value("--frame");
            if (!v || *v < 1) return "--frame takes a frame number from 1";
            o.frame = *v;
        } else if (a == "--count") {
            auto v = value("--count");
            if (!v || *v < 0) return "--count takes a number of frames";
            o.count = *v;
        } else if (a == "--depth") {
            auto v = value("--depth");
            if (!v || (*v != 4 && *v != 8 && *v != 24)) return "--depth takes 4, 8 or 24";
            o.depth = static_cast<int>(*v);
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return "unknown option " + a;
        } else {
            o.files.push_back(a);
        }
    }
    return {};
}

int info(const Options& o) {
    int status = 0;
    bool first = true;
    for (const std::string& file : o.files) {
        std::string why;
        FileKind kind = kindOfFile(file, why);
        if (kind == FileKind::Unknown || kind == FileKind::Unreadable) {
            status = fail(file, why);
            continue;
        }
        ToolProgram program(o.depth);
        if (program.open(file, kind, why) == ToolProgram::Opened::Refused) {
            status = fail(file, why);
            continue;
        }
        // A picture the window cannot show still has its Info, as in the window.
        std::printf("%s%s\n", first ? "" : "\n", program.info(kind).c_str());
        first = false;
    }
    return status;
}

bool openSource(ToolProgram& program, const std::string& in, FileKind& kind, std::string& why) {
    kind = kindOfFile(in, why);
    if (kind == FileKind::Unknown || kind == FileKind::Unreadable) return false;
    return program.open(in, kind, why) == ToolProgram::Opened::Shown;
}

int convert(const Options& o) {
    if (o.files.size() != 2) return usageError("convert takes IN and OUT");
    const std::string& in = o.files[0];
    const std::string& out = o.files[1];
    FileKind outKind = kindOfName(out);
    if (outKind == FileKind::Unknown) return fail(out, "the name must end in .bmp or .pcx");
    ToolProgram program(o.depth);
    FileKind kind;
    std::string why;
    if (!openSource(program, in, kind, why)) return fail(in, why);
    if (kind != FileKind::Flic && o.frame != 1) return fail(in, "--frame applies to flics only");
    for (long k = 1; k < o.frame; ++k) program.frameCommand();
    if (!program.make(out, outKind, outKind == FileKind::Bmp ? o.colors : 0, why))
        return fail(out, why);
    return 0;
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

std::string frameName(const std::string& pattern, long k) {
    char name[4096];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::snprintf(name, sizeof name, pattern.c_str(), static_cast<int>(k));
#pragma GCC diagnostic pop
    return n < 0 || static_cast<size_t>(n) >= sizeof name ? std::string() : std::string(name);
}

int frames(const Options& o) {
    if (o.files.size() != 2) return usageError("frames takes IN and OUTPATTERN");
    const std::string& in = o.files[0];
    const std::string& pattern = o.files[1];
    if (!validPattern(pattern)) return fail(pattern, "the pattern needs one %d (such as %04d)");
    FileKind outKind = kindOfName(pattern);
    if (outKind == FileKind::Unknown) return fail(pattern, "the pattern must end in .bmp or .pcx");
    ToolProgram program(o.depth);
    FileKind kind;
    std::string why;
    if (!openSource(program, in, kind, why)) return fail(in, why);
    if (kind != FileKind::Flic) return fail(in, "not an FLI or FLC file");
    const bool progress = isatty(STDERR_FILENO);
    long written = 0;
    for (long k = 1; o.count < 0 || k <= o.count; ++k) {
        if (k > 1 && !program.nextFrame()) break;
        std::string name = frameName(pattern, k);
        if (name.empty()) return fail(pattern, "the frame's name is too long");
        if (!program.make(name, outKind, 0, why)) return fail(name, why);
        ++written;
        if (progress) std::fprintf(stderr, "\rpwtool: %s: frame %ld", in.c_str(), k);
    }
    if (progress) std::fprintf(stderr, "\rpwtool: %s: %ld frames written\n", in.c_str(), written);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usageError("no command given");
    std::string form = argv[1];
    if (form == "--help" || form == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (form == "--version") {
        std::puts(kVersion);
        return 0;
    }
    Options o;
    std::string error = parse(argc, argv, o);
    if (!error.empty()) return usageError(error);
    if (form == "info") {
        if (o.files.empty()) return usageError("info takes one or more files");
        return info(o);
    }
    if (form == "convert") return convert(o);
    if (form == "frames") return frames(o);
    return usageError("unknown command " + form);
}
