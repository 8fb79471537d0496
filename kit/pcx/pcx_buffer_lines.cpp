// SPDX-License-Identifier: MIT
#include "pcx_buffer_lines.h"

#include <algorithm>

namespace {
static_assert(sizeof(PcxHeader) == pwcore::pcx::kHeaderSize);
static_assert(4u * 65535u + pwcore::pcx::kLongestSurplus <= kPwLineBufferSize);

// A planes byte of 200 becomes -56, which the constructor below turns into a line of no bytes.
int signedPlanes(const pwcore::pcx::Header& header) { return static_cast<int8_t>(header.planes); }
}  // namespace

pwcore::pcx::Header pcxFields(const PcxHeader& header) {
    return pwcore::pcx::parseHeader(reinterpret_cast<const uint8_t(&)[pwcore::pcx::kHeaderSize]>(header));
}

pwcore::pcx::LineForm pcxLineForm(const pwcore::pcx::Header& header) {
    return pwcore::pcx::lineFormOf(header.bitsPerPixel, signedPlanes(header), header.bytesPerLine);
}

PcxBufferLines::PcxBufferLines(const pwcore::pcx::Header& header) {
    const int planes = signedPlanes(header);
    // A plane count below 1 describes no bytes.
    const uint32_t total = planes > 0 ? static_cast<uint32_t>(planes) * header.bytesPerLine : 0;
    // The first size is what a line decodes to, the second what is held of it: 5 planes of 100
    // bytes give 500 and 400, while 3 planes give 300 for both.
    runs_.start(pwState.lineBuffer, total, std::min(total, 4u * header.bytesPerLine));
}
