// SPDX-License-Identifier: MIT
#include "core.h"

#include <cctype>

namespace platform {

namespace {
// Holds the program-wide state, in which a handle is a slot number in one vector of owned objects
// plus 32, leaving 0 free to mean failure. Removing an object empties its slot, and addObject
// fills the first empty one before it grows the vector, so a handle kept after removal can come to
// name a different object.
constexpr size_t kFirstHandle = 32;
constexpr size_t kHandleLimit = 0xFFFF;
}  // namespace

State& state() {
    // Never destroyed, so that objects with static lifetime (a tool's session, say) can
    // still reach it while the program exits.
    static State* s = new State;
    return *s;
}

std::string upperCase(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

HANDLE addObject(std::unique_ptr<Object> object) {
    auto& objects = state().objects;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i]) {
            objects[i] = std::move(object);
            return static_cast<HANDLE>(i + kFirstHandle);
        }
    }
    // The last handle is 0xFFFF, in slot 65,503. Beyond that the object is destroyed on return.
    if (objects.size() + kFirstHandle > kHandleLimit) return 0;
    objects.push_back(std::move(object));
    return static_cast<HANDLE>(objects.size() - 1 + kFirstHandle);
}

Object* findObject(HANDLE handle) {
    auto& objects = state().objects;
    if (handle < kFirstHandle || handle - kFirstHandle >= objects.size()) return nullptr;
    return objects[handle - kFirstHandle].get();
}

void removeObject(HANDLE handle) {
    auto& objects = state().objects;
    if (handle < kFirstHandle || handle - kFirstHandle >= objects.size()) return;
    // The slot stays, since erasing it would shift the handles of later objects.
    objects[handle - kFirstHandle].reset();
}

Window* findWindow(HWND window) { return getObject<Window>(window); }

// Ends every earlier handle. After a null backend, backend() must not be called, as it
// dereferences the pointer.
void useBackend(Backend* backend) {
    State& s = state();
    s.objects.clear();
    s.classes.clear();
    s.queue.clear();
    s.timers.clear();
    s.quitPosted = false;
    s.quitCode = 0;
    s.activeWindow = 0;
    s.foregroundPalette = 0;
    s.wingModule = 0;
    s.dialogError = 0;
    s.backend = backend;
    if (backend) resetGdi();
}

Backend& backend() { return *state().backend; }

}  // namespace platform
