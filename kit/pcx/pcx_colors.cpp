#include "pcx_colors.h"

#include <algorithm>

namespace {
bool sameColor(const ColorTriple& a, const ColorTriple& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
}  // namespace

void pcxHeaderColors(const PcxHeader& header, ColorTriple out[16]) {
    std::copy(header.palette16, header.palette16 + 16, out);
    if (header.bitsPerPixel == 1 && header.planes == 1 && sameColor(out[0], out[1])) {
        out[0] = {0, 0, 0};
        out[1] = {255, 255, 255};
    }
}
