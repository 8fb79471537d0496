// Writing a rectangle of the active buffer as an 8-bit, run-length encoded PCX file with
// the kit's palette behind it.
#include <cstring>

#include "kit/core/file_writer.h"
#include "kit/core/start_state.h"
#include "pcx_encode.h"

namespace {

// The writer's header record as it is at start; the fields that do not describe the
// picture never change.
constexpr PcxHeader startHeader() {
    PcxHeader h{};
    h.manufacturer = 10;
    h.version = 5;
    h.encoding = 1;
    h.bitsPerPixel = 8;
    h.planes = 1;
    h.paletteInfo = 1;
    return h;
}
constinit PcxHeader written = startHeader();

// A line is encoded into the line buffer after its pixels, then written with one call.
// The widest line (32768 bytes) encodes to at most twice that, and 8 spare bytes.
constexpr uint32_t kEncodedAt = 32768;
static_assert(kEncodedAt + 2 * 32768 + 8 <= kPwLineBufferSize);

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

void resetPcxWrittenHeader() { written = startHeader(); }

int16_t pwMakePcx(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy, const char* name) {
    if (pwState.active < 0 || !name) return PW_MAKE_FAILED;
    // A rectangle that is not inside the buffer would read outside it.
    if (!insideActiveBuffer(minx, maxx, miny, maxy)) return PW_MAKE_FAILED;
    FileWriter out(name);
    if (!out.ok()) return PW_MAKE_FAILED;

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

    // An even width is encoded straight from the buffer's row. An odd one goes through
    // the line buffer, where its pad byte is 0; the row copies never reach it.
    uint8_t* line = pwState.lineBuffer;
    uint8_t* encoded = line + kEncodedAt;
    line[bytesPerLine - 1] = 0;
    for (int32_t y = miny; y <= maxy; ++y) {
        const uint8_t* row = pwState.bits + static_cast<uint32_t>(pwState.maxY - y) * pwState.stride + minx;
        if (cols != bytesPerLine) row = static_cast<const uint8_t*>(std::memcpy(line, row, cols));
        const uint8_t* end = encodePcxLine(row, bytesPerLine, encoded);
        out.put(encoded, static_cast<size_t>(end - encoded));
    }
    writePaletteBlock(out);
    return out.commit() ? PW_OK : PW_MAKE_FAILED;
}
