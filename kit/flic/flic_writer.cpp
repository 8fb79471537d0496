// pwFlicBegin, pwFlicAddFrame, pwFlicEnd: frames from the active buffer, each encoded
// against the one before, then the ring frame back to the first and the header.
#include "flic_writer.h"

#include <cstring>
#include <memory>
#include <new>

#include "kit/core/file_writer.h"

namespace {

constexpr uint32_t kMostBodyBytes = 0xFFFFFFFFu - 128u;

bool frameFits(const PwFlicWriter& w, const PwColorTable* table) {
    return table && table->count >= 1 && table->count <= 256 && table->first + table->count <= 256 &&
           pwState.active >= 0 && pwState.bits && pwState.width >= w.width && pwState.height >= w.height;
}

// The region (0, 0) to (width - 1, height - 1) of the active buffer as the file's indices:
// value - first, as the exact writers store a picture.
void takePixels(PwFlicWriter& w, uint8_t first) {
    for (int32_t y = 0; y < w.height; ++y) {
        const uint8_t* row = pwState.bits + static_cast<uint32_t>(pwState.maxY - y) * pwState.stride;
        uint8_t* out = w.now.data() + static_cast<size_t>(y) * w.width;
        if (first == 0) {
            std::memcpy(out, row, w.width);
            continue;
        }
        for (int32_t x = 0; x < w.width; ++x) out[x] = static_cast<uint8_t>(row[x] - first);
    }
}

// The table's colours in the file's components; entries past it keep the colours they
// had, as no pixel of the frame shows them. False for an FLI colour that 6 bits cannot
// hold, unless the writer rounds.
bool takeColors(PwFlicWriter& w, const PwColorTable& table) {
    w.nowColors = w.lastColors;
    bool rounded = false;
    for (uint16_t i = 0; i < table.count; ++i) {
        ColorTriple c = table.colors[i];
        if (!w.flc()) {
            uint8_t* parts[] = {&c.red, &c.green, &c.blue};
            for (uint8_t* part : parts) {
                const int exact = sixBitExact(*part);
                if (exact < 0 && !(w.flags & PW_FLIC_ROUND_COLORS)) return false;
                rounded |= exact < 0;
                *part = exact < 0 ? sixBitNearest(*part) : static_cast<uint8_t>(exact);
            }
        }
        w.nowColors[i] = c;
    }
    w.rounded += rounded;
    return true;
}

bool makeRoom(PwFlicWriter& w) {
    const size_t pixels = size_t{w.width} * w.height;
    try {
        w.first.resize(pixels);
        w.last.resize(pixels);
        w.now.resize(pixels);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Appends a frame; false when memory ran out or the file would pass 4 GiB.
bool appendFrame(PwFlicWriter& w, const FlicBytes* before, const ColorTriple* colorsBefore, const FlicBytes& now,
                 const ColorTriple* colorsNow) {
    try {
        appendFlicFrame(w, before, colorsBefore, now, colorsNow);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return w.body.size() <= kMostBodyBytes;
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
    w->width = width;
    w->height = height;
    w->flags = flags;
    w->delayMs = delayMs;
    try {
        w->path = path;
    } catch (const std::bad_alloc&) {
        return PW_MAKE_FAILED;
    }
    if (!makeRoom(*w)) return PW_MAKE_FAILED;
    *flic = w.release();
    return PW_OK;
}

int16_t pwFlicAddFrame(PwFlicWriter* flic, const PwColorTable* table) {
    if (!flic) return PW_MAKE_FAILED;
    PwFlicWriter& w = *flic;
    if (w.failed || !frameFits(w, table) || w.frames == kPwFlicMaxFrames) return failWith(w, PW_MAKE_FAILED);
    if (!takeColors(w, *table)) return failWith(w, PW_FLIC_NOT_SIX_BIT);
    takePixels(w, static_cast<uint8_t>(table->first));
    const bool firstFrame = w.frames == 0;
    if (w.frames == 1) w.secondFrame = static_cast<uint32_t>(w.body.size());
    if (!appendFrame(w, firstFrame ? nullptr : &w.last, firstFrame ? nullptr : w.lastColors.data(), w.now,
                     w.nowColors.data()))
        return failWith(w, PW_MAKE_FAILED);
    if (firstFrame) {
        w.first = w.now;
        w.firstColors = w.nowColors;
    }
    std::swap(w.last, w.now);
    w.lastColors = w.nowColors;
    ++w.frames;
    return PW_OK;
}

uint16_t pwFlicRoundedFrames(const PwFlicWriter* flic) { return flic ? flic->rounded : 0; }

int16_t pwFlicEnd(PwFlicWriter* flic, bool keep) {
    if (!flic) return PW_MAKE_FAILED;
    std::unique_ptr<PwFlicWriter> w(flic);
    if (!keep) return PW_OK;
    if (w->failed || w->frames == 0) return PW_MAKE_FAILED;
    // The ring frame, which players show to loop back to the first picture.
    if (w->frames == 1) w->secondFrame = static_cast<uint32_t>(w->body.size());
    if (!appendFrame(*w, &w->last, w->lastColors.data(), w->first, w->firstColors.data())) return PW_MAKE_FAILED;
    uint8_t header[128];
    makeFlicHeader(*w, static_cast<uint32_t>(w->body.size()), header);
    FileWriter out(w->path.c_str());
    out.put(header, sizeof header);
    out.put(w->body.data(), w->body.size());
    return out.commit() ? PW_OK : PW_MAKE_FAILED;
}
