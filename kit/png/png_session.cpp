// SPDX-License-Identifier: MIT
#include "png_session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kit/core/start_state.h"

namespace {

char lastReason[160];
// libpng tells what is wrong with a header in warnings, then gives up with "Invalid
// IHDR data": the last warning of a session goes with its error.
char lastWarning[120];

[[noreturn]] void onError(png_structp png, png_const_charp reason) {
    if (lastWarning[0]) {
        char both[sizeof lastReason];
        std::snprintf(both, sizeof both, "%s (%s)", reason, lastWarning);
        notePngError(both);
    } else {
        notePngError(reason);
    }
    png_longjmp(png, 1);
}

// Warnings alone (a damaged ancillary chunk, say) change nothing the kit shows.
void onWarning(png_structp, png_const_charp warning) {
    std::snprintf(lastWarning, sizeof lastWarning, "%s", warning);
}

void readFromSource(png_structp png, png_bytep into, size_t count) {
    auto* in = static_cast<ByteSource*>(png_get_io_ptr(png));
    if (!in->copy(into, count)) png_error(png, "the file ends early");
}

void flushNothing(png_structp) {}

// A hostile PNG may claim any size and any number of chunks: the sizes are held to what
// 16 bits give, and the chunks the kit has no use for are skipped unread (all but
// IHDR, PLTE, tRNS, IDAT and IEND), so that none of them is held in memory.
void setReadLimits(png_structp png) {
    png_set_user_limits(png, 65535, 65535);
    png_set_chunk_cache_max(png, 16);
    png_set_chunk_malloc_max(png, 256 * 1024);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
}

}  // namespace

void notePngError(const char* reason) {
    const size_t n = std::min(std::strlen(reason), sizeof lastReason - 1);
    std::memcpy(lastReason, reason, n);
    lastReason[n] = 0;
}

void resetPngError() { lastReason[0] = 0; }

const char* pwPngError() { return lastReason; }

PngReading::PngReading(ByteSource& in) {
    lastWarning[0] = 0;
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png_) return;
    info_ = png_create_info_struct(png_);
    png_set_read_fn(png_, &in, readFromSource);
    setReadLimits(png_);
}

PngReading::~PngReading() {
    if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
}

PngWriting::PngWriting(png_rw_ptr write, void* user) {
    lastWarning[0] = 0;
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png_) return;
    info_ = png_create_info_struct(png_);
    png_set_write_fn(png_, user, write, flushNothing);
}

PngWriting::~PngWriting() {
    if (png_) png_destroy_write_struct(&png_, info_ ? &info_ : nullptr);
}

void readPngFacts(const PngReading& reading, PngFacts& facts) {
    png_structp png = reading.png();
    png_infop info = reading.info();
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &facts.bitDepth, &facts.colorType, &interlace, nullptr, nullptr);
    facts.width = width;
    facts.height = height;
    facts.interlaced = interlace != PNG_INTERLACE_NONE;
    png_colorp plte = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &plte, &entries) == 0) entries = 0;
    facts.entries = static_cast<uint16_t>(std::clamp(entries, 0, 256));
    for (int i = 0; i < facts.entries; ++i) facts.palette[i] = {plte[i].red, plte[i].green, plte[i].blue};
}
