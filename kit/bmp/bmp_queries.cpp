// SPDX-License-Identifier: MIT
// The three questions the program asks of a BMP file besides showing it: is it one,
// how big is it, and what are its colours. Each opens and closes the file itself.
#include <cstring>

#include "bmp_layout.h"
#include "bmp_true_color.h"
#include "kit/core/opened_file.h"

namespace {

constexpr uint16_t kFileHeaderAndSize = 18;  // file header and the information header's size
// The headers up to the end of a 40-byte information header and four masks after it.
constexpr uint16_t kHeadersAndMasks = 70;

// Reads the first bytes of the file into scratch: how many came, or -1 when fewer than
// the file header and the information header's size.
int32_t readHeaders(HFILE file, uint8_t* scratch) {
    const int32_t got = readFileBytes(file, scratch, kHeadersAndMasks);
    return got < kFileHeaderAndSize ? -1 : got;
}

}  // namespace

int16_t pwBmpHeader(const char* path, uint8_t* header) {
    OpenedFile file(path);
    if (!file.ok()) return PW_CANNOT_OPEN;
    if (!header) return PW_NOT_THIS_FORMAT;
    if (readFileBytes(file.handle(), header, kPwBmpHeaderSize) < static_cast<int32_t>(kPwBmpHeaderSize))
        return PW_NOT_THIS_FORMAT;
    if (readBmpLayout(header, kPwBmpHeaderSize).signature) return PW_OK;
    return PW_NOT_THIS_FORMAT;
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
    if (tooLarge) return PW_TOO_LARGE;
    return PW_OK;
}

int16_t pwBmpPalette(const char* path, ColorTriple* colors) {
    OpenedFile file(path);
    if (!file.ok()) return PW_CANNOT_OPEN;
    uint8_t* scratch = pwState.lineBuffer;
    const int32_t got = readHeaders(file.handle(), scratch);
    if (got < 0) return PW_NOT_THIS_FORMAT;
    BmpLayout layout = readBmpLayout(scratch, static_cast<size_t>(got));
    if (!layout.signature || layout.tableBytes() < 0) return PW_NOT_THIS_FORMAT;
    // The masks of a bitfield file are not colours.
    const int32_t masks = static_cast<int32_t>(layout.masksAfterHeader());
    if (layout.tableBytes() <= masks) return 0;  // no colours
    auto length = static_cast<uint16_t>(layout.tableBytes() - masks);
    if (_llseek(file.handle(), static_cast<LONG>(layout.tableStart() + static_cast<uint32_t>(masks)), 0) < 0)
        return PW_NOT_THIS_FORMAT;
    const int32_t stored = readFileBytes(file.handle(), scratch, length);
    if (stored < 0) return PW_NOT_THIS_FORMAT;
    // Entries a short file did not supply read as black rather than as old scratch.
    std::memset(scratch + stored, 0, length - static_cast<size_t>(stored));
    // The caller's array holds 256 triples; a longer table is cut there.
    uint16_t count = static_cast<uint16_t>(length / layout.entrySize());
    if (count > 256) count = 256;
    if (colors) {
        ByteSource table = ByteSource::overMemory(scratch, length);
        readBmpColors(table, layout.entrySize(), count, colors);
    }
    return static_cast<int16_t>(count);
}

int32_t pwBmpTrueColors(const char* path) {
    OpenedFile file(path);
    if (!file.ok()) return PW_CANNOT_OPEN;
    uint8_t* scratch = pwState.lineBuffer;
    const int32_t got = readHeaders(file.handle(), scratch);
    if (got < 0) return PW_NOT_THIS_FORMAT;
    const BmpLayout layout = readBmpLayout(scratch, static_cast<size_t>(got));
    if (!layout.signature) return PW_NOT_THIS_FORMAT;
    BmpChannels channels;
    if (!layout.complete || !isBmpTrueColor(layout) ||
        !readBmpChannels(scratch, static_cast<size_t>(got), layout, channels))
        return 0;
    // The display keeps at most the top 8 bits of a channel.
    uint32_t bits = 0;
    for (uint8_t b : channels.bits) bits += b < 8 ? b : 8;
    return int32_t{1} << bits;
}
