// Writing a rectangle of the active buffer as an 8-bit, run-length encoded PCX file with
// the kit's palette behind it.
#include <algorithm>
#include <bit>
#include <cstring>

#include "kit/core/file_writer.h"

namespace {

constexpr uint32_t kLongestRun = 63;

// The writer's header record; the fields that do not describe the picture never change.
PcxHeader written = [] {
    PcxHeader h{};
    h.manufacturer = 10;
    h.version = 5;
    h.encoding = 1;
    h.bitsPerPixel = 8;
    h.planes = 1;
    h.paletteInfo = 1;
    return h;
}();

// A line is encoded into the line buffer after its pixels, then written with one call.
// The widest line (32768 bytes) encodes to at most twice that, and one spare byte.
constexpr uint32_t kEncodedAt = 32768;
static_assert(kEncodedAt + 2 * 32768 + 1 <= kPwLineBufferSize);

uint64_t load8(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// How many bytes from line[0] equal it, up to limit; eight compared at a time.
uint32_t runLength(const uint8_t* line, uint32_t limit) {
    const uint64_t same = 0x0101010101010101ull * line[0];
    uint32_t run = 1;
    for (; run + 8 <= limit; run += 8) {
        const uint64_t differ = load8(line + run) ^ same;
        if (differ != 0) return run + (static_cast<uint32_t>(std::countr_zero(differ)) >> 3);
    }
    while (run < limit && line[run] == line[0]) ++run;
    return run;
}

// Flags with 0x80 every byte of x that is zero; the lowest flag is always exact.
uint64_t zeroBytes(uint64_t x) {
    return (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
}

// A lone byte below 192 stands for itself, anything else needs a count byte. Both bytes
// are stored either way, the second counting only for 192 up, so there is no branch on
// the value.
uint8_t* putLone(uint8_t value, uint8_t* out) {
    const uint32_t counted = value >= 0xC0;
    out[1] = value;
    out[0] = static_cast<uint8_t>(counted ? 0xC1u : value);
    return out + 1 + counted;
}

uint8_t* putRun(uint8_t value, uint32_t run, uint8_t* out) {
    out[0] = static_cast<uint8_t>(0xC0 | run);
    out[1] = value;
    return out + 2;
}

// Runs never reach into the next line, and are at most 63 long. Gives the end of the
// encoding, which may be followed by one spare byte written past it. Where eight bytes
// are compared with their successors at once, a lone byte costs no test of its own.
uint8_t* encodeLine(const uint8_t* line, uint32_t length, uint8_t* out) {
    uint32_t i = 0;
    while (i + 9 <= length) {
        const uint64_t equalNext = zeroBytes(load8(line + i) ^ load8(line + i + 1));
        if (equalNext == 0) {
            for (uint32_t k = 0; k < 8; ++k) out = putLone(line[i + k], out);
            i += 8;
            continue;
        }
        const uint32_t lone = static_cast<uint32_t>(std::countr_zero(equalNext)) >> 3;
        for (uint32_t k = 0; k < lone; ++k) out = putLone(line[i + k], out);
        i += lone;
        const uint32_t run = runLength(line + i, std::min(length - i, kLongestRun));
        out = putRun(line[i], run, out);
        i += run;
    }
    while (i < length) {
        if (i + 1 == length || line[i + 1] != line[i]) {
            out = putLone(line[i++], out);
            continue;
        }
        const uint32_t run = runLength(line + i, std::min(length - i, kLongestRun));
        out = putRun(line[i], run, out);
        i += run;
    }
    return out;
}

bool insideActiveBuffer(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy) {
    return minx >= 0 && miny >= 0 && minx <= maxx && miny <= maxy && maxx < pwState.width &&
           maxy < pwState.height;
}

void writePaletteBlock(FileWriter& out) {
    uint8_t block[1 + 3 * 256];
    uint8_t* at = block;
    *at++ = 12;
    for (const PALETTEENTRY& e : pwState.logPalette.palPalEntry) {
        *at++ = e.peRed;
        *at++ = e.peGreen;
        *at++ = e.peBlue;
    }
    out.put(block, sizeof block);
}

}  // namespace

int16_t pwMakePcx(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy, const char* name) {
    if (pwState.active < 0 || !name) return 1;
    // A rectangle that is not inside the buffer would read outside it.
    if (!insideActiveBuffer(minx, maxx, miny, maxy)) return 1;
    FileWriter out(name);
    if (!out.ok()) return 1;

    const uint32_t cols = static_cast<uint32_t>(maxx - minx + 1);
    const uint32_t bytesPerLine = (cols + 1) & ~1u;
    written.xMin = minx;
    written.yMin = miny;
    written.xMax = maxx;
    written.yMax = maxy;
    written.hRes = written.hScreenSize = pwState.width;
    written.vRes = written.vScreenSize = pwState.height;
    written.bytesPerLine = static_cast<uint16_t>(bytesPerLine);
    out.put(&written, sizeof written);

    // The pad byte of an odd width is written as 0; the row copies never reach it.
    uint8_t* line = pwState.lineBuffer;
    line[bytesPerLine - 1] = 0;
    for (int32_t y = miny; y <= maxy; ++y) {
        const uint8_t* row = pwState.bits + static_cast<uint32_t>(pwState.maxY - y) * pwState.stride;
        std::memcpy(line, row + minx, cols);
        const uint8_t* end = encodeLine(line, bytesPerLine, line + kEncodedAt);
        out.put(line + kEncodedAt, static_cast<size_t>(end - (line + kEncodedAt)));
    }
    writePaletteBlock(out);
    return out.commit() ? 0 : 1;
}
