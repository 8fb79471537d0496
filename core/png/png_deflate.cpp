// SPDX-License-Identifier: MIT
#include "png/png_deflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

namespace pwcore {

namespace {

bool withZlib(const uint8_t* in, size_t n, const PngDeflate& how, std::vector<uint8_t>& out, size_t most) {
    // zlib's own bound (compressBound), taken before the stream holds memory of its own.
    const size_t bound = n + (n >> 12) + (n >> 14) + (n >> 25) + 13 + 6;
    out.resize(std::min({bound, most, size_t{std::numeric_limits<uInt>::max()}}));
    z_stream z{};
    if (deflateInit2(&z, how.level, Z_DEFLATED, 15, how.memLevel, how.strategy) != Z_OK) return false;
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // zlib counts its input in 32 bits: a larger buffer goes in by parts.
    int state = Z_OK;
    while (state == Z_OK && z.avail_out > 0) {
        const size_t part = n < std::numeric_limits<uInt>::max() ? n : std::numeric_limits<uInt>::max();
        z.next_in = const_cast<uint8_t*>(in);
        z.avail_in = static_cast<uInt>(part);
        in += part;
        n -= part;
        state = deflate(&z, n == 0 ? Z_FINISH : Z_NO_FLUSH);
    }
    // Out of room before the end: the stream is longer than most.
    const bool done = state == Z_STREAM_END, longer = !done && state != Z_STREAM_ERROR && z.avail_out == 0;
    out.resize(done ? z.total_out : 0);
    deflateEnd(&z);
    return done || longer;
}

bool withLibdeflate(const uint8_t* in, size_t n, const PngDeflate& how, std::vector<uint8_t>& out, size_t most) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(how.level);
    if (!compressor) return false;
    // libdeflate makes nothing when the room is too small, and it may need a few bytes
    // more room than the stream takes: it is given that much beyond most.
    constexpr size_t kSlack = 32;
    const size_t bound = libdeflate_zlib_compress_bound(compressor, n);
    const size_t room = most < bound ? std::min(bound, most + kSlack) : bound;
    out.resize(room);
    const size_t made = libdeflate_zlib_compress(compressor, in, n, out.data(), out.size());
    libdeflate_free_compressor(compressor);
    out.resize(made <= most ? made : 0);
    return made > 0 || room < bound;
}

}  // namespace

bool deflatePng(const uint8_t* in, size_t n, const PngDeflate& how, std::vector<uint8_t>& out, size_t most) {
    try {
        return how.libdeflate ? withLibdeflate(in, n, how, out, most) : withZlib(in, n, how, out, most);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace pwcore
