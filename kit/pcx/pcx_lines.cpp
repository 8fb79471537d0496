#include "pcx_lines.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint32_t kLongestSurplus = 62;  // a run of 63 that starts on a line's last byte
static_assert(4u * 65535u + kLongestSurplus <= kPwLineBufferSize);
}  // namespace

PcxLineDecoder::PcxLineDecoder(int8_t planes, uint16_t bytesPerLine)
    : line_(pwState.lineBuffer),
      // A plane count below 1 describes no bytes.
      total_(planes > 0 ? static_cast<uint32_t>(planes) * bytesPerLine : 0),
      kept_(std::min(total_, 4u * bytesPerLine)) {}

// Moves the previous line's surplus to the front, where this line starts. Positions of
// this line are held at line_[pos] below kept_ and at line_[kept_ + pos - total_] from
// total_ on; only a line shorter than a surplus needs the second form here.
void PcxLineDecoder::takeCarry() {
    if (surplus_ == 0) return;
    std::memmove(line_, line_ + kept_, surplus_);
    if (kept_ == total_) return;
    for (uint32_t pos = std::max(kept_, total_); pos < surplus_; ++pos)
        line_[kept_ + pos - total_] = line_[pos];
}

void PcxLineDecoder::fill(uint32_t at, uint8_t value, uint32_t count) {
    const uint32_t end = at + count;
    if (at < kept_) std::memset(line_ + at, value, std::min(end, kept_) - at);
    if (end > total_) {
        const uint32_t from = std::max(at, total_);
        std::memset(line_ + kept_ + (from - total_), value, end - from);
    }
}

void PcxLineDecoder::decode(PcxReader& in) {
    takeCarry();
    uint32_t pos = surplus_;
    surplus_ = 0;
    while (pos < total_) {
        const uint8_t b = in.byte();
        if (in.ended()) return;
        if (b < 0xC0) {
            if (pos < kept_) line_[pos] = b;
            ++pos;
            continue;
        }
        const uint32_t count = b & 0x3Fu;
        const uint8_t value = in.byte();
        if (in.ended()) return;
        fill(pos, value, count);
        pos += count;
    }
    surplus_ = pos - total_;
}
