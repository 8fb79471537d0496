// One frame chunk of the writer, with the smallest picture chunk that makes it, and the
// file's header.
#include <cstring>

#include "flic_chunks.h"
#include "flic_packets.h"
#include "flic_writer.h"

namespace {

constexpr uint16_t kFrameType = 0xF1FA;
constexpr size_t kFrameHeaderSize = 16;
constexpr uint16_t kFliType = 0xAF11;
constexpr uint16_t kFlcType = 0xAF12;

void putLe32(FlicBytes& out, uint32_t v) {
    putLe16(out, static_cast<uint16_t>(v));
    putLe16(out, static_cast<uint16_t>(v >> 16));
}

// A sub-chunk, padded to an even size as players of the format expect.
void appendChunk(FlicBytes& out, uint16_t type, const FlicBytes& data) {
    const size_t padded = data.size() + (data.size() & 1);
    putLe32(out, static_cast<uint32_t>(6 + padded));
    putLe16(out, type);
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1) out.push_back(0);
}

// The smaller of a byte run and a copy of the whole picture.
uint16_t wholePicture(PwFlicWriter& w, const FlicPicture& now) {
    encodeByteRun(now, w.picture);
    if (w.picture.size() <= size_t{now.width} * now.height) return kFlicByteRun;
    encodeLiteral(now, w.picture);
    return kFlicLiteral;
}

// The smallest of the delta from before, a byte run and a black frame; a byte run is
// tried only where the delta is larger than a byte run can be.
uint16_t changedPicture(PwFlicWriter& w, const FlicPicture& before, const FlicPicture& now) {
    if (isAllBlack(now)) {
        w.picture.clear();
        return kFlicBlack;
    }
    const bool delta = w.flc() ? encodeWordDelta(before, now, w.picture) : encodeByteDelta(before, now, w.picture);
    if (delta && w.picture.size() <= leastByteRun(now)) return w.flc() ? kFlicDeltaWord : kFlicDeltaByte;
    encodeByteRun(now, w.trial);
    if (delta && w.picture.size() <= w.trial.size()) return w.flc() ? kFlicDeltaWord : kFlicDeltaByte;
    std::swap(w.picture, w.trial);
    return kFlicByteRun;
}

}  // namespace

void appendFlicFrame(PwFlicWriter& w, const FlicBytes* before, const ColorTriple* colorsBefore,
                     const FlicBytes& now, const ColorTriple* colorsNow) {
    FlicBytes& out = w.body;
    const size_t start = out.size();
    out.resize(start + kFrameHeaderSize);
    uint16_t chunks = 0;
    if (encodeColors(colorsBefore, colorsNow, w.colors)) {
        appendChunk(out, w.flc() ? kFlicColor256 : kFlicColor64, w.colors);
        ++chunks;
    }
    const FlicPicture picture = w.pictureOf(now);
    if (!before || *before != now) {
        const uint16_t type = before ? changedPicture(w, w.pictureOf(*before), picture) : wholePicture(w, picture);
        appendChunk(out, type, w.picture);
        ++chunks;
    }
    FlicBytes header;
    header.reserve(kFrameHeaderSize);
    putLe32(header, static_cast<uint32_t>(out.size() - start));
    putLe16(header, kFrameType);
    putLe16(header, chunks);
    header.resize(kFrameHeaderSize);
    std::memcpy(out.data() + start, header.data(), kFrameHeaderSize);
}

void makeFlicHeader(const PwFlicWriter& w, uint32_t bodySize, uint8_t* header) {
    FlicBytes h;
    h.reserve(128);
    putLe32(h, 128 + bodySize);
    putLe16(h, w.flc() ? kFlcType : kFliType);
    putLe16(h, w.frames);
    putLe16(h, w.width);
    putLe16(h, w.height);
    putLe16(h, 8);  // bits a pixel
    // FLC: the ring frame is there and the header is complete.
    putLe16(h, w.flc() ? 3 : 0);
    if (w.flc()) {
        putLe32(h, w.delayMs);
    } else {
        // Seventieths of a second.
        const uint64_t speed = (uint64_t{w.delayMs} * 70 + 500) / 1000;
        putLe16(h, static_cast<uint16_t>(speed > 0xFFFF ? 0xFFFF : speed));
    }
    h.resize(128);
    if (w.flc()) {
        // The offsets of the first and second frames, from which players loop.
        FlicBytes offsets;
        putLe32(offsets, 128);
        putLe32(offsets, 128 + w.secondFrame);
        std::memcpy(h.data() + 80, offsets.data(), 8);
    }
    std::memcpy(header, h.data(), 128);
}
