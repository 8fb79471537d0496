// SPDX-License-Identifier: MIT
#include "headless.h"

#include "platform/input.h"

namespace platform {

// This and the next four calls merely queue an action; it takes effect in a later waitForInput, on
// whichever window is then the last created.
void HeadlessBackend::pickCommand(UINT command) { script_.push_back({Action::Command, command}); }
void HeadlessBackend::closeWindow() { script_.push_back({Action::Close}); }
void HeadlessBackend::resizeClient(int width, int height) {
    script_.push_back({Action::Resize, 0, width, height});
}
void HeadlessBackend::exposeWindow() { script_.push_back({Action::Expose}); }
void HeadlessBackend::focusWindow() { script_.push_back({Action::Focus}); }

// Takes effect at once, outside the script. Pressing a key twice still needs one release.
void HeadlessBackend::setKeyDown(int virtualKey, bool down) {
    if (down)
        keysDown_.insert(virtualKey);
    else
        keysDown_.erase(virtualKey);
}

// The size passed in is overwritten with the configured one.
void HeadlessBackend::windowCreated(HWND w, const std::string&, HMENU, int& width, int& height) {
    window = w;
    width = clientWidth_;
    height = clientHeight_;
}

// The client area is what the bars shown leave of the whole; a change is the user's resize.
void HeadlessBackend::resizeLeftClient(HWND w, bool always) {
    const Surface* surface = windowSurface(w);
    if (!surface) return;
    // At 640 by 480 with a thickness of 16, a vertical bar alone leaves 624 by 480.
    const int width = clientWidth_ - (windowScrollBar(w, SB_VERT).shown ? scrollBarThickness_ : 0);
    const int height = clientHeight_ - (windowScrollBar(w, SB_HORZ).shown ? scrollBarThickness_ : 0);
    // Without always, a bar change that leaves the size alone, as with thickness 0, sends no
    // resize.
    if (always || width != surface->width || height != surface->height) userResized(w, width, height);
}

void HeadlessBackend::surfaceChanged(HWND w, const RECT&) {
    // Counted before the callback, which thus sees its own change included.
    ++surfaceChanges;
    if (onSurfaceChanged) onSurfaceChanged(w);
}

bool HeadlessBackend::waitForInput() {
    if (!script_.empty()) {
        Action a = script_.front();
        // Removed before delivery, so that a handler that queues actions or waits for input itself
        // does not meet this one again.
        script_.pop_front();
        switch (a.kind) {
            case Action::Command: userPickedCommand(window, a.command); break;
            case Action::Close: userClosed(window); break;
            case Action::Resize:
                clientWidth_ = a.width;
                clientHeight_ = a.height;
                // Forced, so a scripted resize to the same size is still reported.
                resizeLeftClient(window, true);
                break;
            case Action::Expose: userExposed(window); break;
            case Action::Focus: userFocused(window); break;
        }
        return true;
    }
    // The script is over: the user closes what is still open, once.
    for (HWND w : liveWindows()) {
        // A window that survives its close is not asked again, so the loop can end. A scripted
        // close is not noted here.
        if (!closeSent_.count(w)) {
            closeSent_.insert(w);
            userClosed(w);
            return true;
        }
    }
    return false;
}

bool HeadlessBackend::chooseFile(const FileDialogRequest& request, std::string& chosen) {
    // Recorded even if the dialog is then cancelled. With no answer queued, chosen stays
    // untouched.
    dialogsShown.push_back(request);
    if (answers_.empty()) return false;
    Answer a = answers_.front();
    answers_.pop_front();
    chosen = a.name;
    return a.confirmed;
}

bool HeadlessBackend::confirmOverwrite(HWND, const std::string&) {
    // With no answer queued the user agrees.
    if (overwriteAnswers_.empty()) return true;
    bool yes = overwriteAnswers_.front();
    overwriteAnswers_.pop_front();
    return yes;
}

int HeadlessBackend::messageBox(HWND, const std::string& text, const std::string& caption,
                                UINT type) {
    messageBoxes.push_back({caption, text, type});
    // The answer is IDOK whatever buttons the type asks for.
    return IDOK;
}

}  // namespace platform
