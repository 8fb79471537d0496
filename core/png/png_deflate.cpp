// SPDX-License-Identifier: MIT
#include "png/png_deflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <limits>
#include <new>

namespace pwcore {

namespace {

bool withZlib(const uint8_t* in, size_t n, const PngDeflate& how, std::vector<uint8_t>& out) {
    // zlib's own bound (compressBound), taken before the stream holds memory of its own.
    out.resize(n + (n >> 12) + (n >> 14) + (n >> 25) + 13 + 6);
    z_stream z{};
    if (deflateInit2(&z, how.level, Z_DEFLATED, 15, how.memLevel, how.strategy) != Z_OK) return false;
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // zlib counts its input in 32 bits: a larger buffer goes in by parts.
    int state = Z_OK;
    while (state == Z_OK) {
        const size_t part = n < std::numeric_limits<uInt>::max() ? n : std::numeric_limits<uInt>::max();
        z.next_in = const_cast<uint8_t*>(in);
        z.avail_in = static_cast<uInt>(part);
        in += part;
        n -= part;
        state = deflate(&z, n == 0 ? Z_FINISH : Z_NO_FLUSH);
    }
    const bool done = state == Z_STREAM_END;
    out.resize(done ? z.total_out : 0);
    deflateEnd(&z);
    return done;
}

bool withLibdeflate(const uint8_t* in, size_t n, const PngDeflate& how, std::vector<uint8_t>& out) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(how.level);
    if (!compressor) return false;
    out.resize(libdeflate_zlib_compress_bound(compressor, n));
    const size_t made = libdeflate_zlib_compress(compressor, in, n, out.data(), out.size());
    libdeflate_free_compressor(compressor);
    out.resize(made);
    return made > 0;
}

}  // namespace

bool deflatePng(const uint8_t* in, size_t n, const PngDeflate& how, std::vector<uint8_t>& out) {
    try {
        return how.libdeflate ? withLibdeflate(in, n, how, out) : withZlib(in, n, how, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace pwcore
