// SPDX-License-Identifier: MIT
// The colour table of the last picture shown, kept for pwShownColors.
#include "shown_colors.h"

#include <algorithm>

#include "start_state.h"

namespace {

PwColorTable shownTable;
bool haveTable = false;

}  // namespace

void forgetShownColors() { haveTable = false; }

void recordShownColors(uint16_t first, uint16_t count, const ColorTriple* colors) {
    // A table must fit the 256 pixel values from first on; an empty one is no table.
    if (count == 0 || first + count > 256) {
        haveTable = false;
        return;
    }
    shownTable.first = first;
    shownTable.count = count;
    std::copy(colors, colors + count, shownTable.colors);
    std::fill(shownTable.colors + count, std::end(shownTable.colors), ColorTriple{});
    haveTable = true;
}

void resetShownColors() {
    shownTable = PwColorTable{};
    haveTable = false;
}

int16_t pwShownColors(PwColorTable* table) {
    if (!haveTable || !table) return PW_NOT_THIS_FORMAT;
    *table = shownTable;
    return PW_OK;
}
