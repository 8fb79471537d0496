// SPDX-License-Identifier: MIT
#include "session.h"

#include <cstdlib>

#include "headless/headless.h"
#ifdef PW_HAVE_DESKTOP
#include "desktop/desktop.h"
#endif

namespace platform {

// Registers a backend with useBackend by raw pointer and keeps ownership in backend_, so a Session
// must outlive the program's use of the platform calls. When useDesktop fails it leaves backend_
// as it was and the reason in whyNot_, so the caller can still turn to useHeadless.
Session::Session() = default;

Session::~Session() {
    // Members are destroyed after this body, so the registered pointer is withdrawn while the
    // backend still exists.
    if (backend_) useBackend(nullptr);
}

HeadlessBackend& Session::useHeadless(int depth, int clientWidth, int clientHeight) {
    auto headless = std::make_unique<HeadlessBackend>(depth, clientWidth, clientHeight);
    HeadlessBackend& ref = *headless;
    backend_ = std::move(headless);
    useBackend(backend_.get());
    return ref;
}

bool Session::useDesktop(int argc, char** argv) {
#ifdef PW_HAVE_DESKTOP
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        whyNot_ = "no display found (DISPLAY is not set), so there is no window to show";
        return false;
    }
    auto desktop = DesktopBackend::open(argc, argv, whyNot_);
    if (!desktop) return false;
    backend_ = std::move(desktop);
    useBackend(backend_.get());
    return true;
#else
    (void)argc;
    (void)argv;
    whyNot_ = "this build has no desktop window (FLTK was not found when it was built)";
    return false;
#endif
}

}  // namespace platform
