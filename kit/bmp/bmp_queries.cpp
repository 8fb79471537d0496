// The three questions the program asks of a BMP file besides showing it: is it one,
// how big is it, and what are its colours. Each opens and closes the file itself.
#include <cstring>

#include "bmp_layout.h"
#include "kit/core/opened_file.h"

namespace {

constexpr uint16_t kFileHeaderAndSize = 18;  // file header and the information header's size

}  // namespace

int16_t pwBmpHeader(const char* path, uint8_t* header) {
    OpenedFile file(path);
    if (!file.ok()) return PW_CANNOT_OPEN;
    if (!header) return PW_NOT_THIS_FORMAT;
    if (readFileBytes(file.handle(), header, kPwBmpHeaderSize) < static_cast<int32_t>(kPwBmpHeaderSize))
        return PW_NOT_THIS_FORMAT;
    return readBmpLayout(header, kPwBmpHeaderSize).signature ? PW_OK : PW_NOT_THIS_FORMAT;
}

int16_t pwBmpSize(const uint8_t* header, int16_t* width, int16_t* height) {
    BmpLayout layout;
    if (header) layout = readBmpLayout(header, kPwBmpHeaderSize);
    const bool tooLarge = layout.signature && layout.oversized();
    // The low 16 bits: a caller reads a width or a bottom-up height as uint16_t.
    int16_t w = tooLarge ? 0 : layout.signature ? static_cast<int16_t>(layout.width) : -1;
    int16_t h = tooLarge ? 0 : layout.signature ? static_cast<int16_t>(layout.height) : -1;
    if (width) *width = w;
    if (height) *height = h;
    return tooLarge ? PW_TOO_LARGE : PW_OK;
}

int16_t pwBmpPalette(const char* path, ColorTriple* colors) {
    OpenedFile file(path);
    if (!file.ok()) return PW_CANNOT_OPEN;
    uint8_t* scratch = pwState.lineBuffer;
    if (readFileBytes(file.handle(), scratch, kFileHeaderAndSize) < kFileHeaderAndSize) return PW_NOT_THIS_FORMAT;
    BmpLayout layout = readBmpLayout(scratch, kFileHeaderAndSize);
    if (!layout.signature || layout.tableBytes() < 0) return PW_NOT_THIS_FORMAT;
    auto length = static_cast<uint16_t>(layout.tableBytes());
    if (length == 0) return 0;  // no colours
    if (_llseek(file.handle(), static_cast<LONG>(layout.tableStart()), 0) < 0) return PW_NOT_THIS_FORMAT;
    int32_t got = readFileBytes(file.handle(), scratch, length);
    if (got < 0) return PW_NOT_THIS_FORMAT;
    // Entries a short file did not supply read as black rather than as old scratch.
    std::memset(scratch + got, 0, length - static_cast<size_t>(got));
    // The caller's array holds 256 triples; a longer table is cut there.
    uint16_t count = static_cast<uint16_t>(length / layout.entrySize());
    if (count > 256) count = 256;
    if (colors) {
        ByteSource table = ByteSource::overMemory(scratch, length);
        readBmpColors(table, layout.entrySize(), count, colors);
    }
    return static_cast<int16_t>(count);
}
