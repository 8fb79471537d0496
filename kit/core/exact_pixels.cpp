/*
 * Checks that a region and a colour table can be used, then finds how far a region's pixels reach
 * above the table's first entry and shifts rows of pixels by a constant. Both sums wrap modulo
 * 256, so the loops need no range tests.
 */
#include "exact_pixels.h"

bool regionInActiveBuffer(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy) {
    return pwState.active >= 0 && pwState.bits && minx >= 0 && miny >= 0 && minx <= maxx && miny <= maxy &&
           maxx < pwState.width && maxy < pwState.height;
}

bool usableColorTable(const PwColorTable* table) {
    return table && table->count >= 1 && table->first + table->count <= 256;
}

namespace {

// Kept apart from the caller's loop so that the compiler vectorises it: a plain byte
// maximum over a row.
uint8_t rowMaximum(const uint8_t* row, uint32_t count, uint8_t first) {
    uint8_t highest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // With first = 10, pixel 12 gives 2, but pixel 9 wraps to 255, so one pixel below the
        // table raises the maximum to 255.
        const auto v = static_cast<uint8_t>(row[i] - first);
        highest = v > highest ? v : highest;
    }
    return highest;
}

}  // namespace

uint8_t highestFileValue(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy, uint8_t first) {
    const auto columns = static_cast<uint32_t>(maxx - minx + 1);
    uint8_t highest = 0;
    // No later row can beat 255, so the scan ends there.
    for (int32_t y = miny; y <= maxy && highest < 255; ++y) {
        const uint8_t row = rowMaximum(activeRow(y) + minx, columns, first);
        highest = row > highest ? row : highest;
    }
    return highest;
}

void rebasePixels(const uint8_t* in, uint32_t count, uint8_t add, uint8_t* out) {
    for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(in[i] + add);
}
