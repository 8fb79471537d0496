// SPDX-License-Identifier: MIT
// Files dropped on a window: the backend hands over their paths, the window gets them
// as one drop in WM_DROPFILES and reads them with DragQueryFile.
#include <cstring>

#include "core.h"
#include "input.h"

using namespace platform;

void DragAcceptFiles(HWND window, BOOL accept) {
    if (Window* w = findWindow(window)) w->takesDrops = accept != FALSE;
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
    const DroppedFiles* files = getObject<DroppedFiles>(drop);
    if (!files) return 0;
    if (index == 0xFFFF) return static_cast<UINT>(files->paths.size());
    if (index >= files->paths.size()) return 0;
    const std::string& path = files->paths[index];
    if (!buffer) return static_cast<UINT>(path.size());
    if (path.size() + 1 > size) return 0;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<UINT>(path.size());
}

void DragFinish(HDROP drop) {
    if (getObject<DroppedFiles>(drop)) removeObject(drop);
}

namespace platform {

bool windowTakesDrops(HWND window) {
    const Window* w = findWindow(window);
    return w && w->takesDrops;
}

void userDroppedFiles(HWND window, const std::vector<std::string>& paths) {
    if (!windowTakesDrops(window) || paths.empty()) return;
    auto files = std::make_unique<DroppedFiles>();
    for (const std::string& path : paths)
        // A path too long for the 16-bit lengths of DragQueryFile cannot be handed over.
        if (path.size() < 0xFFFF) files->paths.push_back(path);
    if (files->paths.empty()) return;
    if (HDROP drop = addObject(std::move(files)))
        PostMessage(window, WM_DROPFILES, drop, 0);
}

}  // namespace platform
