// SPDX-License-Identifier: MIT
// pwFlicBegin, pwFlicAddFrame, pwFlicEnd: frames from the active buffer, each encoded
// against the one before, then the ring frame back to the first and the header.
#include "flic_writer.h"

#include <cstring>
#include <memory>
#include <new>

#include "kit/core/file_writer.h"

namespace {

bool frameFits(const PwFlicWriter& w, const PwColorTable* table) {
    return table && table->count >= 1 && table->count <= 256 && table->first + table->count <= 256 &&
           pwState.active >= 0 && pwState.bits && pwState.width >= w.animation.width() &&
           pwState.height >= w.animation.height();
}

// The region (0, 0) to (width - 1, height - 1) of the active buffer as the file's indices:
// value - first, as the exact writers store a picture.
void takePixels(PwFlicWriter& w, uint8_t first) {
    const uint16_t width = w.animation.width();
    for (int32_t y = 0; y < w.animation.height(); ++y) {
        const uint8_t* row = pwBufferRow(y);
        uint8_t* out = w.animation.nextPixels() + static_cast<size_t>(y) * width;
        if (first == 0) {
            std::memcpy(out, row, width);
            continue;
        }
        for (int32_t x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(row[x] - first);
    }
}

// The table's colours in the file's components; entries past it keep the colours they
// had, as no pixel of the frame shows them. False for an FLI colour that 6 bits cannot
// hold, unless the writer rounds.
bool takeColors(PwFlicWriter& w, const PwColorTable& table) {
    w.animation.beginFrame();
    bool rounded = false;
    for (uint16_t i = 0; i < table.count; ++i) {
        const ColorTriple& t = table.colors[i];
        pwcore::flic::Rgb c{t.red, t.green, t.blue};
        if (!w.flc()) {
            uint8_t* parts[] = {&c.red, &c.green, &c.blue};
            for (uint8_t* part : parts) {
                const int exact = pwcore::flic::sixBitExact(*part);
                if (exact < 0 && !(w.flags & PW_FLIC_ROUND_COLORS)) return false;
                rounded |= exact < 0;
                *part = exact < 0 ? pwcore::flic::sixBitNearest(*part) : static_cast<uint8_t>(exact);
            }
        }
        w.animation.nextColors()[i] = c;
    }
    w.rounded += rounded;
    return true;
}

bool makeRoom(PwFlicWriter& w, uint16_t width, uint16_t height) {
    try {
        w.animation.start(w.flc(), width, height);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Appends a frame, or the ring frame; false when it could not be made, memory ran out or
// the file would pass 4 GiB.
template <typename Append>
bool appendFrame(PwFlicWriter& w, Append append) {
    try {
        if (!append(w.animation)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return w.animation.bodySize() <= pwcore::flic::Animation::kMostBodyBytes;
}

int16_t failWith(PwFlicWriter& w, int16_t result) {
    w.failed = true;
    return result;
}

}  // namespace

int16_t pwFlicBegin(const char* path, uint16_t width, uint16_t height, uint16_t flags, uint32_t delayMs,
                    PwFlicWriter** flic) {
    if (!flic) return PW_MAKE_FAILED;
    *flic = nullptr;
    if (!path || width == 0 || height == 0 || uint32_t{width} * height > kPwMaxBufferBytes) return PW_MAKE_FAILED;
    std::unique_ptr<PwFlicWriter> w(new (std::nothrow) PwFlicWriter);
    if (!w) return PW_MAKE_FAILED;
    w->flags = flags;
    w->delayMs = delayMs;
    try {
        w->path = path;
    } catch (const std::bad_alloc&) {
        return PW_MAKE_FAILED;
    }
    if (!makeRoom(*w, width, height)) return PW_MAKE_FAILED;
    *flic = w.release();
    return PW_OK;
}

int16_t pwFlicAddFrame(PwFlicWriter* flic, const PwColorTable* table) {
    if (!flic) return PW_MAKE_FAILED;
    PwFlicWriter& w = *flic;
    if (w.failed || !frameFits(w, table) || w.animation.frames() == kPwFlicMaxFrames)
        return failWith(w, PW_MAKE_FAILED);
    if (!takeColors(w, *table)) return failWith(w, PW_FLIC_NOT_SIX_BIT);
    takePixels(w, static_cast<uint8_t>(table->first));
    if (!appendFrame(w, [](pwcore::flic::Animation& a) {
            a.addFrame();
            return true;
        })) return failWith(w, PW_MAKE_FAILED);
    return PW_OK;
}

uint16_t pwFlicRoundedFrames(const PwFlicWriter* flic) { return flic ? flic->rounded : 0; }

int16_t pwFlicEnd(PwFlicWriter* flic, bool keep) {
    if (!flic) return PW_MAKE_FAILED;
    std::unique_ptr<PwFlicWriter> w(flic);
    if (!keep) return PW_OK;
    if (w->failed || w->animation.frames() == 0) return PW_MAKE_FAILED;
    // The ring frame, which players show to loop back to the first picture.
    if (!appendFrame(*w, [](pwcore::flic::Animation& a) { return a.addRing(); })) return PW_MAKE_FAILED;
    uint8_t header[128];
    w->animation.header(w->delayMs, header);
    FileWriter out(w->path.c_str());
    out.put(header, sizeof header);
    out.put(w->animation.body().data(), w->animation.body().size());
    if (out.commit()) return PW_OK;
    return PW_MAKE_FAILED;
}
