// pwimage: chooses the display and runs the program.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app_state.h"
#include "platform/headless/headless.h"
#include "platform/session.h"

int main(int argc, char** argv) {
    platform::Session session;
    if (argc > 1 && std::strcmp(argv[1], "--headless") == 0) {
        session.useHeadless(24);
    } else if (!session.useDesktop(argc, argv)) {
        std::fprintf(stderr, "pwimage: %s\n", session.whyNoDesktop().c_str());
        return 1;
    }
    return ProgramEntry(1, 0, argc > 1 ? argv[1] : nullptr, SW_SHOWNORMAL);
}
