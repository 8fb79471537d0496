// SPDX-License-Identifier: MIT
// Run-length decoding of PCX scan lines. The data is one stream of runs cut into lines:
// a run may go past the end of a line (the kit's and this core's writers never write
// one, files in the wild do), and what it has left begins the next line. The core's
// reader and the kit's display both decode through LineRuns, each over its own byte
// source (anything with byte(), ended(), fill(), current(), available() and take()).
// Internal to the core.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pwcore::pcx {

// The most bytes a run can reach past a line's end: a run of 63 from its last byte.
constexpr uint32_t kLongestSurplus = 62;

// Decodes runs from [p, end) into line from pos on until pos reaches total or the bytes
// run out; a count byte whose value lies past end is left unused. Gives the first byte
// not used. Stores are exact: a run may store up to kLongestSurplus bytes past total,
// nothing else is written outside [pos, total).
const uint8_t* decodeRunsFrom(const uint8_t* p, const uint8_t* end, uint8_t* line, uint32_t& pos, uint32_t total);

// The two ways it is done: eight bytes at a time at most, which decodes every run to the
// end; and sixteen at a time with byte shuffles where the processor has them, which
// stops where fewer than seventeen bytes or sixteen positions remain, the rest left to
// the first way. decodeRunsFrom takes the second, then the first.
const uint8_t* decodeRunsBytewise(const uint8_t* p, const uint8_t* end, uint8_t* line, uint32_t& pos,
                                  uint32_t total);
const uint8_t* decodeRunsVector(const uint8_t* p, const uint8_t* end, uint8_t* line, uint32_t& pos, uint32_t total);
bool pcxVectorDecoderAvailable();

// Scan lines of `total` bytes, one after another, of which the first `kept` are held in
// line (at least kept + kLongestSurplus bytes long); the bytes of a line from kept on
// are decoded and dropped. A run's surplus past a line's end waits behind its kept
// bytes until the next line begins with it.
class LineRuns {
public:
    void start(uint8_t* line, uint32_t total, uint32_t kept) {
        line_ = line;
        total_ = total;
        kept_ = std::min(kept, total);
        surplus_ = 0;
    }
    // Decodes the next line. False when the data ends first: the line's bytes from
    // reached() on then keep what they held.
    template <class In>
    bool decode(In& in) {
        uint32_t pos = takeCarry();
        pos = kept_ == total_ ? decodeKept(in, pos) : decodeDropping(in, pos);
        reached_ = pos;
        if (pos < total_) return false;
        surplus_ = pos - total_;
        return true;
    }
    uint32_t reached() const { return std::min(reached_, total_); }

private:
    uint32_t takeCarry();
    void fill(uint32_t at, uint8_t value, uint32_t count);
    template <class In>
    uint32_t decodeKept(In& in, uint32_t pos);
    template <class In>
    uint32_t decodeDropping(In& in, uint32_t pos);

    uint8_t* line_ = nullptr;
    uint32_t total_ = 0;
    uint32_t kept_ = 0;
    uint32_t surplus_ = 0;  // bytes past the last line's end, held at line_[kept_ ..]
    uint32_t reached_ = 0;
};

// Every byte is kept and the surplus lies right after the line, so position pos is
// line_[pos] throughout: the runs are decoded straight from the source's bytes in hand.
template <class In>
uint32_t LineRuns::decodeKept(In& in, uint32_t pos) {
    while (pos < total_) {
        if (!in.fill()) return pos;
        const uint8_t* const start = in.current();
        const uint8_t* const p = decodeRunsFrom(start, start + in.available(), line_, pos, total_);
        in.take(static_cast<size_t>(p - start));
        if (pos >= total_ || in.available() != 1) continue;
        // A count byte ends the bytes in hand; its value comes with the next ones.
        const uint32_t count = in.byte() & 0x3Fu;
        const uint8_t value = in.byte();
        if (in.ended()) return pos;
        std::memset(line_ + pos, value, count);
        pos += count;
    }
    return pos;
}

// Bytes of the dropped part go nowhere, one byte at a time (only headers of more planes
// than any reader shows have such a part).
template <class In>
uint32_t LineRuns::decodeDropping(In& in, uint32_t pos) {
    while (pos < total_) {
        const uint8_t b = in.byte();
        if (in.ended()) return pos;
        if (b < 0xC0) {
            if (pos < kept_) line_[pos] = b;
            ++pos;
            continue;
        }
        const uint32_t count = b & 0x3Fu;
        const uint8_t value = in.byte();
        if (in.ended()) return pos;
        fill(pos, value, count);
        pos += count;
    }
    return pos;
}

}  // namespace pwcore::pcx
