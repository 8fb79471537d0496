// SPDX-License-Identifier: MIT
#include "png/png_tail.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace pwcore {

namespace {

uint32_t be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// The stand-in's bytes: signature, IHDR, a PLTE of one colour for an indexed form, and
// the IDAT of its one row.
class StandIn {
public:
    explicit StandIn(const PngHeader& h);
    const uint8_t* bytes() const { return bytes_; }
    size_t size() const { return size_; }

private:
    void put32(uint32_t v);
    void putChunk(const char* type, const uint8_t* data, size_t count);
    uint8_t bytes_[160] = {};
    size_t size_ = 0;
};

StandIn::StandIn(const PngHeader& h) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::memcpy(bytes_, kSignature, sizeof kSignature);
    size_ = sizeof kSignature;
    const uint8_t ihdr[13] = {0, 0, 0, 1, 0, 0, 0, 1, static_cast<uint8_t>(h.depth), static_cast<uint8_t>(h.colorType),
                              0, 0, 0};
    putChunk("IHDR", ihdr, sizeof ihdr);
    if (h.indexed()) {
        const uint8_t black[3] = {0, 0, 0};
        putChunk("PLTE", black, sizeof black);
    }
    // The filter byte and one pixel of at most 16 bits in four channels, all zero.
    const uint8_t row[9] = {};
    const size_t rowBytes = 1 + (static_cast<size_t>(h.depth) * static_cast<size_t>(h.channels) + 7) / 8;
    uint8_t packed[64];
    uLongf packedSize = sizeof packed;
    compress(packed, &packedSize, row, rowBytes);
    putChunk("IDAT", packed, packedSize);
}

void StandIn::put32(uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes_[size_++] = static_cast<uint8_t>(v >> shift);
}

void StandIn::putChunk(const char* type, const uint8_t* data, size_t count) {
    put32(static_cast<uint32_t>(count));
    const size_t start = size_;
    std::memcpy(bytes_ + size_, type, 4);
    std::memcpy(bytes_ + size_ + 4, data, count);
    size_ += 4 + count;
    put32(static_cast<uint32_t>(crc32(0, bytes_ + start, static_cast<uInt>(4 + count))));
}

// Past the IDAT chunk under way and every IDAT chunk after it, by their lengths.
void skipImageData(Source& in, uint64_t left) {
    in.skip(left);
    while (in.peek(8) == 8 && std::memcmp(in.current() + 4, "IDAT", 4) == 0) in.skip(12 + uint64_t{be32(in.current())});
}

// The stand-in first, then the file from where it stands.
struct TailInput {
    const StandIn& standIn;
    size_t at;
    Source& in;
};

size_t readTail(void* user, uint8_t* into, size_t count) {
    auto* tail = static_cast<TailInput*>(user);
    size_t given = 0;
    if (tail->at < tail->standIn.size()) {
        given = tail->standIn.size() - tail->at < count ? tail->standIn.size() - tail->at : count;
        std::memcpy(into, tail->standIn.bytes() + tail->at, given);
        tail->at += given;
    }
    return given + (given < count ? tail->in.read(into + given, count - given) : 0);
}

bool tailFailed(const void* user) { return static_cast<const TailInput*>(user)->in.failed(); }

// The stand-in's row, then the chunks to IEND. libpng leaves by longjmp: nothing here
// needs a destructor.
bool readStandInAndChunks(const PngReading& reading) {
    png_structp png = reading.png();
    uint8_t row[16];
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, reading.info());
    png_read_row(png, row, nullptr);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool readPngTail(Source& in, uint64_t imageDataLeft, const PngHeader& header, const Limits& limits,
                 PngMessages& messages) {
    skipImageData(in, imageDataLeft);
    const StandIn standIn(header);
    TailInput input{standIn, 0, in};
    PngReading reading;
    const bool read = reading.open(PngInput{readTail, tailFailed, &input}, limits) && readStandInAndChunks(reading);
    messages = reading.messages();
    if (!read && !reading.png()) std::snprintf(messages.error, sizeof messages.error, "no memory for libpng");
    return read;
}

}  // namespace pwcore
