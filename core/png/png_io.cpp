// SPDX-License-Identifier: MIT
#include "png/png_io.h"

#include <cstdio>

namespace pwcore {

namespace {

[[noreturn]] void onError(png_structp png, png_const_charp reason) {
    auto* messages = static_cast<PngMessages*>(png_get_error_ptr(png));
    std::snprintf(messages->error, sizeof messages->error, "%s", reason);
    png_longjmp(png, 1);
}

// Kept for the reason of a later error, and otherwise silent: a damaged ancillary
// chunk changes nothing the core gives.
void onWarning(png_structp png, png_const_charp warning) {
    auto* messages = static_cast<PngMessages*>(png_get_error_ptr(png));
    std::snprintf(messages->warning, sizeof messages->warning, "%s", warning);
}

void flushNothing(png_structp) {}

// A hostile PNG may claim any size and any number of chunks: the size is held to the
// reader's limits, and the chunks the core has no use for are skipped unread (all but
// IHDR, PLTE, tRNS, IDAT and IEND), so that none of them is held in memory.
void setReadLimits(png_structp png, const Limits& limits) {
    png_set_user_limits(png, limits.maxWidth, limits.maxHeight);
    png_set_chunk_cache_max(png, 16);
    png_set_chunk_malloc_max(png, 256 * 1024);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
}

size_t readSource(void* user, uint8_t* into, size_t count) { return static_cast<Source*>(user)->read(into, count); }

bool sourceFailed(const void* user) { return static_cast<const Source*>(user)->failed(); }

}  // namespace

pw_result notePngFailure(const PngMessages& messages, pw_result code, const char* tail, Failure& failure) {
    if (messages.warning[0])
        return failure.set(code, "PNG: %s (%s)%s", messages.error, messages.warning, tail);
    return failure.set(code, "PNG: %s%s", messages.error, tail);
}

bool PngReading::open(Source& in, const Limits& limits) { return open(PngInput{readSource, sourceFailed, &in}, limits); }

bool PngReading::open(const PngInput& in, const Limits& limits) {
    close();
    in_ = in;
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &messages_, onError, onWarning);
    if (!png_) return false;
    info_ = png_create_info_struct(png_);
    if (!info_) return false;
    png_set_read_fn(png_, this, readFromInput);
    setReadLimits(png_, limits);
    return true;
}

void PngReading::close() {
    if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
    png_ = nullptr;
    info_ = nullptr;
    messages_ = PngMessages{};
    track_ = PngChunkTrack{};
    rowsLeft_ = 0;
    rowsWhole_ = stopped_ = false;
}

void PngChunkTrack::pass(const uint8_t* bytes, size_t count) {
    while (count > 0) {
        if (at_ < end_ && have_ == 0) {
            const uint64_t step = end_ - at_ < count ? end_ - at_ : count;
            at_ += step;
            bytes += step;
            count -= static_cast<size_t>(step);
            continue;
        }
        head_[have_++] = *bytes++;
        ++at_;
        --count;
        if (have_ < 8) continue;
        const uint32_t length = uint32_t{head_[0]} << 24 | uint32_t{head_[1]} << 16 | uint32_t{head_[2]} << 8 | head_[3];
        idat_ = head_[4] == 'I' && head_[5] == 'D' && head_[6] == 'A' && head_[7] == 'T';
        end_ = at_ + length + 4;
        have_ = 0;
    }
}

// libpng's user transform, which it calls for each row it decodes, before it goes on to
// the end of the image data; the row is left as it is.
void PngReading::rowDecoded(png_structp png, png_row_infop, png_bytep) {
    auto* reading = static_cast<PngReading*>(png_get_user_transform_ptr(png));
    if (reading->rowsLeft_ > 0 && --reading->rowsLeft_ == 0) reading->rowsWhole_ = true;
}

void PngReading::stopAfterRows(uint64_t rows) {
    rowsLeft_ = rows;
    png_set_read_user_transform_fn(png_, rowDecoded);
    png_set_user_transform_info(png_, this, 0, 0);
}

void PngReading::readFromInput(png_structp png, png_bytep into, size_t count) {
    auto* reading = static_cast<PngReading*>(png_get_io_ptr(png));
    const PngInput& in = reading->in_;
    if (reading->rowsWhole_ && reading->track_.atImageData()) {
        reading->stopped_ = true;
        png_error(png, "the rows are whole");
    }
    const size_t got = in.read(in.user, into, count);
    reading->track_.pass(into, got);
    if (got == count) return;
    if (in.failed && in.failed(in.user)) {
        reading->messages_.inputFailed = true;
        png_error(png, "the input could not be read");
    }
    reading->messages_.inputEnded = true;
    png_error(png, in.ended);
}

bool PngWriting::open(png_rw_ptr write, void* user) {
    close();
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &messages_, onError, onWarning);
    if (!png_) return false;
    info_ = png_create_info_struct(png_);
    if (!info_) return false;
    png_set_write_fn(png_, user, write, flushNothing);
    // The writer's sizes are checked before; libpng's own cap on them is lower than a PNG's.
    png_set_user_limits(png_, 0x7FFFFFFFu, 0x7FFFFFFFu);
    return true;
}

void PngWriting::close() {
    if (png_) png_destroy_write_struct(&png_, info_ ? &info_ : nullptr);
    png_ = nullptr;
    info_ = nullptr;
    messages_ = PngMessages{};
}

}  // namespace pwcore
