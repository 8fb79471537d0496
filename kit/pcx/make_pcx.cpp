// Writing a rectangle of the active buffer as an 8-bit, run-length encoded PCX file with
// the kit's palette behind it.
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

void emitRun(FileWriter& out, uint8_t value, uint32_t length) {
    // A lone byte below 192 stands for itself; anything else needs a count byte.
    if (length == 1 && value < 0xC0) {
        out.byte(value);
        return;
    }
    out.byte(static_cast<uint8_t>(0xC0 | length));
    out.byte(value);
}

// Runs never reach into the next line.
void encodeLine(FileWriter& out, const uint8_t* line, uint32_t length) {
    uint8_t value = line[0];
    uint32_t run = 1;
    for (uint32_t i = 1; i < length; ++i) {
        if (line[i] == value) {
            if (++run == kLongestRun) {
                emitRun(out, value, run);
                run = 0;
            }
            continue;
        }
        if (run != 0) emitRun(out, value, run);
        value = line[i];
        run = 1;
    }
    if (run != 0) emitRun(out, value, run);
}

bool insideActiveBuffer(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy) {
    return minx >= 0 && miny >= 0 && minx <= maxx && miny <= maxy && maxx < pwState.width &&
           maxy < pwState.height;
}

void writePaletteBlock(FileWriter& out) {
    out.byte(12);
    for (const PALETTEENTRY& e : pwState.logPalette.palPalEntry) {
        out.byte(e.peRed);
        out.byte(e.peGreen);
        out.byte(e.peBlue);
    }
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
        encodeLine(out, line, bytesPerLine);
    }
    writePaletteBlock(out);
    return out.commit() ? 0 : 1;
}
