// SPDX-License-Identifier: MIT
// The Opens' refusals of pictures the kit cannot hold, each naming the limit it meets.
#include "commands.h"

namespace {

// A true-colour picture is held at three bytes a pixel before it is fitted into the
// palette, within a buffer's bytes.
constexpr uint64_t kFullColorPixels = kPwMaxBufferBytes / 3;
static_assert(kFullColorPixels == 89478485, "the refusal's text names this limit");

}  // namespace

bool FullColorFits() {
    return uint64_t{static_cast<uint16_t>(app.imageWidth)} * static_cast<uint16_t>(app.imageHeight) <=
           kFullColorPixels;
}

CommandResult TooLargeForFullColor(LPCSTR caption) {
    return StopNamingFile(CommandStatus::NotTaken, caption,
                          "%s is too large to show: a true-colour picture is fitted from at most 89478485 "
                          "pixels (256 MB).");
}

bool PcxWindowPlaced(const PcxHeader& header) { return header.xMax >= header.xMin && header.yMax >= header.yMin; }

// As the core reads a PCX window: unsigned corners, at most 65535 pixels a side.
bool PcxWindowHoldsPixels(const PcxHeader& header) {
    const auto side = [](int16_t min, int16_t max) {
        return int32_t{static_cast<uint16_t>(max)} - static_cast<uint16_t>(min) + 1;
    };
    const int32_t width = side(header.xMin, header.xMax), height = side(header.yMin, header.yMax);
    return width >= 1 && width <= 65535 && height >= 1 && height <= 65535;
}

CommandResult PcxWindowTooLarge(LPCSTR caption) {
    return StopNamingFile(CommandStatus::NotTaken, caption,
                          "%s is too large to show: the program places a PCX window in columns and rows 0 to "
                          "32767.");
}
