// SPDX-License-Identifier: MIT
// The reader half of the C interface: input, header, frames, rewind, and the reason for
// the last failure. No exception leaves it: allocation failures become PW_ERROR_MEMORY.
#include <memory>
#include <new>

#include "codec/codecs.h"

using namespace pwcore;

// The state of one reader: input is given once, the header is read at the first call that needs
// it, then frames follow one by one. The decoder exists only once the format has been recognised.
struct pw_reader {
    Source in;
    Limits limits;
    Failure failure;
    Progress progress;
    std::unique_ptr<Decoder> decoder;
    pw_info info{};
    // Means that reading was tried, not that it worked; headerResult tells which.
    bool headerRead = false;
    pw_result headerResult = PW_OK;  // a failed header stays failed
    // Frames decoded without failure since the start or the last rewind; progress numbers are
    // counted from it.
    uint32_t framesGiven = 0;
};

namespace {

DecodeContext contextOf(pw_reader& r) { return DecodeContext{r.in, r.limits, r.failure, r.progress}; }

// The first call does the work and later calls return its stored result, so info, delays and next
// can each call it without knowing which came first.
pw_result readHeader(pw_reader& r) {
    if (r.headerRead) return r.headerResult;
    // Set before the work, so that every early return below also counts as the one attempt.
    r.headerRead = true;
    const size_t got = r.in.peek(kSniffBytes);
    // Tested before the bytes are looked at, so that a read error is not reported as an unknown
    // format. Merely getting fewer bytes than asked is no error here.
    if (r.in.failed()) return r.headerResult = r.failure.set(PW_ERROR_READ, "the input could not be read");
    const pw_format format = detectFormat(r.in.current(), got);
    if (format == PW_FORMAT_UNKNOWN)
        return r.headerResult = r.failure.set(
                   PW_ERROR_FORMAT, got ? "not a BMP, PCX, PNG, GIF, FLI or FLC file" : "the input is empty");
    r.decoder = makeDecoder(format);
    if (!r.decoder) return r.headerResult = r.failure.set(PW_ERROR_MEMORY, "no memory for a decoder");
    DecodeContext ctx = contextOf(r);
    r.info = pw_info{};
    r.info.format = format;
    r.headerResult = r.decoder->readHeader(ctx, r.info);
    // The frame count is known only after the decoder has filled in the info, so this limit is
    // checked last. Going over it fails the header for good.
    if (r.headerResult == PW_OK) r.headerResult = r.limits.checkFrames(pw_format_name(format), r.info.frames, r.failure);
    return r.headerResult;
}

// A new image goes back to the caller holding what was decoded when the data ended or
// broke, or when the progress callback stopped the work; other failures free it.
bool keepsPicture(pw_result result) {
    return result == PW_OK || result == PW_ERROR_TRUNCATED || result == PW_ERROR_CORRUPT ||
           result == PW_ERROR_CANCELLED;
}

bool fitsInfo(const pw_image& image, const pw_info& info) {
    return image.width == info.width && image.height == info.height;
}

// Decodes into image directly when it is of the decoder's kind, else through an image
// of that kind, then widened.
pw_result decodeInto(pw_reader& r, pw_image& image, uint32_t& delay) {
    DecodeContext ctx = contextOf(r);
    // The second test lets a decoder write straight into another kind of image when it can, which
    // saves the temporary image and the copy.
    if (image.kind == r.info.pixels || r.decoder->fills(image.kind)) {
        const pw_result result = r.decoder->nextFrame(ctx, image, delay);
        // A mark left by another reader no longer tells what the pixels hold.
        if (image.filledBy != r.decoder.get()) image.filledBy = nullptr;
        return result;
    }
    // The kinds differ at this point, so an indexed target means true-colour frames, which are not
    // reduced to a palette.
    if (image.kind == PW_PIXELS_INDEXED)
        return r.failure.set(PW_ERROR_COLORS, "%s: a true-colour picture has no palette; give an RGB image",
                             pw_format_name(r.info.format));
    // The deleter is pw_image_free, so the temporary image is released on every way out, also when
    // decoding throws.
    std::unique_ptr<pw_image, void (*)(pw_image*)> own(newImage(r.info.pixels, r.info.width, r.info.height),
                                                        pw_image_free);
    if (!own) return r.failure.set(PW_ERROR_MEMORY, "no memory for a frame");
    const pw_result result = r.decoder->nextFrame(ctx, *own, delay);
    // A recorded failure still copies, so the caller sees what was decoded before the data broke.
    // With a result that is neither PW_OK nor a recorded failure, the caller's pixels stay
    // untouched. This depends on pw_reader_next clearing the failure beforehand.
    if (result == PW_OK || r.failure.failed()) copyImage(*own, image);
    image.filledBy = nullptr;
    return result;
}

// Tests the reader for null before the call, so the lambdas can use it freely, and turns bad_alloc
// into a result that C callers can handle.
template <typename Call>
pw_result guarded(pw_reader* r, Call call) {
    if (!r) return PW_ERROR_ARGUMENT;
    try {
        return call(*r);
    } catch (const std::bad_alloc&) {
        return r->failure.set(PW_ERROR_MEMORY, "not enough memory");
    }
}

}  // namespace

extern "C" {

PW_API pw_result pw_reader_create(pw_reader** reader) {
    if (!reader) return PW_ERROR_ARGUMENT;
    *reader = new (std::nothrow) pw_reader;
    // When memory runs out the caller's pointer has been set to null.
    return *reader ? PW_OK : PW_ERROR_MEMORY;
}

PW_API void pw_reader_free(pw_reader* reader) { delete reader; }

PW_API pw_result pw_reader_set_limits(pw_reader* reader, const pw_limits* limits) {
    if (!reader || !limits) return PW_ERROR_ARGUMENT;
    // readHeader applies the limits, so a later change could not affect what it has already
    // decided. A failed attempt locks them too.
    if (reader->headerRead) return reader->failure.set(PW_ERROR_STATE, "limits are set before the header is read");
    reader->limits = Limits::from(*limits);
    return PW_OK;
}

PW_API pw_result pw_reader_set_progress(pw_reader* reader, pw_progress_fn progress, void* user) {
    if (!reader) return PW_ERROR_ARGUMENT;
    // Has no check of order: the context is built anew for each call, so a callback set between
    // two frames applies from the next one.
    reader->progress = Progress(progress, user);
    return PW_OK;
}

PW_API pw_result pw_reader_set_path(pw_reader* reader, const char* path) {
    if (!reader || !path) return PW_ERROR_ARGUMENT;
    // A reader takes one input in its life; a second is refused with the first left in place.
    if (reader->in.hasInput()) return reader->failure.set(PW_ERROR_STATE, "the reader has its input already");
    return guarded(reader, [path](pw_reader& r) { return r.in.overPath(path, r.failure); });
}

PW_API pw_result pw_reader_set_memory(pw_reader* reader, const void* data, size_t size) {
    // Null data is accepted with a size of zero.
    if (!reader || (!data && size)) return PW_ERROR_ARGUMENT;
    if (reader->in.hasInput()) return reader->failure.set(PW_ERROR_STATE, "the reader has its input already");
    reader->in.overMemory(static_cast<const uint8_t*>(data), size);
    return PW_OK;
}

PW_API pw_result pw_reader_set_callbacks(pw_reader* reader, const pw_read_callbacks* callbacks, void* user) {
    if (!reader || !callbacks) return PW_ERROR_ARGUMENT;
    if (reader->in.hasInput()) return reader->failure.set(PW_ERROR_STATE, "the reader has its input already");
    return guarded(reader, [&](pw_reader& r) { return r.in.overCallbacks(*callbacks, user, r.failure); });
}

PW_API pw_result pw_reader_info(pw_reader* reader, pw_info* info) {
    return guarded(reader, [info](pw_reader& r) {
        if (!r.in.hasInput()) return r.failure.set(PW_ERROR_STATE, "the reader has no input");
        const pw_result result = readHeader(r);
        // info may be null, for a caller that only wants to know whether the header is good. It is
        // left unwritten on failure.
        if (result == PW_OK && info) *info = r.info;
        return result;
    });
}

PW_API pw_result pw_reader_delays(pw_reader* reader, uint32_t* delays_ms, uint32_t count) {
    if (!delays_ms && count > 0) return PW_ERROR_ARGUMENT;
    return guarded(reader, [&](pw_reader& r) {
        if (!r.in.hasInput()) return r.failure.set(PW_ERROR_STATE, "the reader has no input");
        const pw_result result = readHeader(r);
        if (result != PW_OK) return result;
        // Asking for fewer delays than there are frames is allowed; asking for more is refused
        // before anything is written.
        if (count > r.info.frames)
            return r.failure.set(PW_ERROR_ARGUMENT, "%u delays asked of a file of %u frames", count, r.info.frames);
        r.decoder->frameDelays(r.info, delays_ms, count);
        return PW_OK;
    });
}

PW_API pw_result pw_reader_next(pw_reader* reader, pw_image** image, uint32_t* delay_ms) {
    if (!image) return PW_ERROR_ARGUMENT;
    return guarded(reader, [&](pw_reader& r) {
        if (!r.in.hasInput()) return r.failure.set(PW_ERROR_STATE, "the reader has no input");
        pw_result result = readHeader(r);
        if (result != PW_OK) return result;
        // The size can only be compared once the header is read. A mismatch returns before
        // decoding, so no frame is used up.
        if (*image && !fitsInfo(**image, r.info))
            return r.failure.set(PW_ERROR_SIZE, "the image is %u x %u, the file's pictures %u x %u",
                                 (*image)->width, (*image)->height, r.info.width, r.info.height);
        // Set only for an image allocated here, which keeps it apart from one the caller passed
        // in; that one is never freed, whatever the result.
        pw_image* made = nullptr;
        if (!*image) {
            made = newImage(r.info.pixels, r.info.width, r.info.height);
            if (!made) return r.failure.set(PW_ERROR_MEMORY, "no memory for a %u x %u picture", r.info.width,
                                            r.info.height);
        }
        uint32_t delay = 0;
        // Drops any earlier failure, since decodeInto asks the failure record whether this frame
        // went wrong.
        r.failure.clear();
        result = decodeInto(r, made ? *made : **image, delay);
        // Called once the frame is complete, with numbers from 1: after two frames given it
        // reports 3. A refusal cancels the call and leaves the count as it was, though the caller
        // still gets the picture.
        if (result == PW_OK && r.progress.active() && !r.progress.report(r.framesGiven + 1, r.info.frames))
            result = r.failure.set(PW_ERROR_CANCELLED, "cancelled after frame %u", r.framesGiven + 1);
        if (result == PW_OK) ++r.framesGiven;
        // PW_END is among the results that free the new image, so a caller who passed a null image
        // finds it still null when the frames run out.
        if (made && !keepsPicture(result)) {
            pw_image_free(made);
            made = nullptr;
        }
        if (made) *image = made;
        // Written on failure as well, and zero unless the decoder set it.
        if (delay_ms) *delay_ms = delay;
        return result;
    });
}

PW_API pw_result pw_reader_rewind(pw_reader* reader) {
    return guarded(reader, [](pw_reader& r) {
        // Only a header that was read well can be gone back to; it is not read again, and the info
        // stays as it is.
        if (!r.headerRead || r.headerResult != PW_OK)
            return r.failure.set(PW_ERROR_STATE, "no header was read to go back to");
        if (!r.in.canRewind()) return r.failure.set(PW_ERROR_STATE, "the read callbacks have no seek");
        r.failure.clear();
        DecodeContext ctx = contextOf(r);
        const pw_result result = r.decoder->rewind(ctx);
        // Starts the progress numbers from 1 again, but only if the decoder did go back.
        if (result == PW_OK) r.framesGiven = 0;
        return result;
    });
}

// A null reader gives an empty text, so the result can be printed without a test.
PW_API const char* pw_reader_error(const pw_reader* reader) { return reader ? reader->failure.text() : ""; }

}  // extern "C"
