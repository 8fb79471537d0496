// SPDX-License-Identifier: MIT
#include "arguments.h"

// Turns the command line into a ProgramArguments and holds the version and usage texts.
// parseArguments walks the arguments once and prints nothing itself: the outcome, with an error
// text for a refused line, is left in the result for the caller to act on.
const char* const kProgramVersion = "pwimage " PW_PROJECT_VERSION;

const char* const kProgramUsage =
    "usage:\n"
    "  pwimage [FILE...]\n"
    "  pwimage --headless [FILE...]\n"
    "  pwimage --help | --version\n"
    "\n"
    "Shows BMP, PCX, PNG, GIF and FLI/FLC files in a window. The first FILE opens as\n"
    "its menu's Open would open it, the format told by its content; Page Down and Page Up\n"
    "step through the others (one FILE alone: the other files of its folder; a FOLDER:\n"
    "its files, the first opened), and a file dropped on the window opens the same way.\n"
    "--headless  runs on the in-memory screen, without a window.\n"
    "--          ends the options: every argument after it is a file.\n";

ProgramArguments parseArguments(int argc, char** argv) {
    ProgramArguments parsed;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The empty test must come before a[0] is looked at. An empty argument and a lone "-"
        // count as files, and after "--" so does "--help".
        if (!options || a == "-" || a.empty() || a[0] != '-') {
            parsed.files.push_back(a);
        } else if (a == "--") {
            options = false;
        } else if (a == "--help" || a == "-h") {
            parsed.action = ProgramArguments::Action::Help;
            return parsed;
        } else if (a == "--version") {
            parsed.action = ProgramArguments::Action::Version;
            return parsed;
        } else if (a == "--headless") {
            parsed.headless = true;
        } else {
            // The first unknown option ends the parse, so a "--help" after it goes unseen.
            parsed.action = ProgramArguments::Action::Fail;
            parsed.error = "unknown option " + a;
            return parsed;
        }
    }
    return parsed;
}
