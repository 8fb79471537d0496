// SPDX-License-Identifier: MIT
// The buffer rows that the flic player's last call may have drawn into, so that a caller
// comparing one frame with the next (the GIF writer) can pass over the others. Every
// write of the player goes through FlicCanvas::row, which notes its row. Internal to the kit.
#pragma once

#include <algorithm>
#include <cstdint>

struct FlicRowsDrawn {
    int32_t first = 0, end = 0;  // buffer rows [first, end); none when first >= end

    void note(int32_t y) {
        if (first >= end) {
            first = y;
            end = y + 1;
            return;
        }
        first = std::min(first, y);
        end = std::max(end, y + 1);
    }
};

// Of the last pwFlicPlayFrames call, which forgets those of the call before as it starts;
// none before the first.
FlicRowsDrawn flicRowsDrawn();
void forgetFlicRowsDrawn();
