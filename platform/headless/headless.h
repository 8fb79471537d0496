// SPDX-License-Identifier: MIT
// The headless backend: an in-memory screen that tests read pixel by pixel, dialogs
// answered from a queue, message boxes recorded, key state set by the caller. When its
// script of user actions runs out, the user closes every window, so a message loop
// always ends.
#pragma once

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform {

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(int depth = 24, int clientWidth = 640, int clientHeight = 480)
        : depth_(depth), clientWidth_(clientWidth), clientHeight_(clientHeight) {}

    const char* name() const override { return "headless"; }
    int screenDepth() const override { return depth_; }

    // The user's actions, delivered one at a time when the program waits for input.
    void pickCommand(UINT command);
    void closeWindow();
    void resizeClient(int width, int height);
    void exposeWindow();
    void focusWindow();
    bool scriptDone() const { return script_.empty(); }

    // Answers of the file dialogs, in order: a name as the user would type it, or a
    // cancel. With no answer left the dialog is cancelled.
    void answerDialog(const std::string& name) { answers_.push_back({true, name}); }
    void cancelDialog() { answers_.push_back({false, {}}); }
    void answerOverwrite(bool yes) { overwriteAnswers_.push_back(yes); }
    // Drops the answers no dialog took, so that the next command's answer is its own.
    void forgetAnswers() {
        answers_.clear();
        overwriteAnswers_.clear();
    }

    struct MessageBoxShown {
        std::string caption;
        std::string text;
        UINT type;
    };
    std::vector<MessageBoxShown> messageBoxes;
    std::vector<FileDialogRequest> dialogsShown;

    // The room each shown scroll bar takes from the client area; 0 (the start) lets the
    // bars lie over it, as a desktop's overlay bars do. The size given at the start and by
    // resizeClient is the client area's with no bar shown.
    void setScrollBarThickness(int thickness) { scrollBarThickness_ = thickness; }

    void setKeyDown(int virtualKey, bool down);
    // Called after every change of shown pixels; tests use it to act in the middle of a
    // long command (to press Escape after some frames, say).
    std::function<void(HWND)> onSurfaceChanged;

    int surfaceChanges = 0;
    int paletteChanges = 0;
    HWND window = 0;  // the last window created

    // Backend
    void windowCreated(HWND w, const std::string&, HMENU, int& width, int& height) override;
    void windowShown(HWND) override {}
    void windowDestroyed(HWND) override {}
    void menuChanged(HWND) override {}
    void scrollBarsChanged(HWND w) override { resizeLeftClient(w, false); }
    int scrollBarThickness() const override { return scrollBarThickness_; }
    void surfaceChanged(HWND w, const RECT&) override;
    void systemPaletteChanged() override { ++paletteChanges; }
    bool waitForInput() override;
    bool chooseFile(const FileDialogRequest& request, std::string& chosen) override;
    bool confirmOverwrite(HWND, const std::string&) override;
    int messageBox(HWND, const std::string& text, const std::string& caption, UINT type) override;
    bool keyIsDown(int virtualKey) override { return keysDown_.count(virtualKey) != 0; }

private:
    struct Action {
        enum Kind { Command, Close, Resize, Expose, Focus } kind;
        UINT command = 0;
        int width = 0, height = 0;
    };
    struct Answer {
        bool confirmed;
        std::string name;
    };
    void resizeLeftClient(HWND w, bool always);
    int depth_;
    int clientWidth_, clientHeight_;
    std::deque<Action> script_;
    std::deque<Answer> answers_;
    std::deque<bool> overwriteAnswers_;
    std::set<int> keysDown_;
    std::set<HWND> closeSent_;
    int scrollBarThickness_ = 0;
};

}  // namespace platform
