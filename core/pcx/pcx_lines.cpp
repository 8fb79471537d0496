// SPDX-License-Identifier: MIT
#include "pcx/pcx_lines.h"

#include <algorithm>
#include <cstring>

namespace pwcore::pcx {

namespace {
constexpr uint8_t kRunFlag = 0xC0;  // a byte of the form 11nnnnnn counts a run of nnnnnn
}  // namespace

bool RunDecoder::decode(Source& in, uint8_t* line, size_t count) {
    size_t pos = 0;
    while (pos < count) {
        if (left_ != 0) {
            const size_t n = std::min<size_t>(left_, count - pos);
            std::memset(line + pos, value_, n);
            pos += n;
            left_ -= static_cast<uint32_t>(n);
            continue;
        }
        const uint8_t code = in.byte();
        if (in.ended()) break;
        if (code < kRunFlag) {
            line[pos++] = code;
            continue;
        }
        value_ = in.byte();
        if (in.ended()) break;
        left_ = code & 0x3Fu;
    }
    if (pos == count) return true;
    std::memset(line + pos, 0, count - pos);
    return false;
}

}  // namespace pwcore::pcx
