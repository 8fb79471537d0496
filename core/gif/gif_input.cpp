// SPDX-License-Identifier: MIT
#include "gif/gif_input.h"

#include <algorithm>
#include <new>

namespace pwcore {
namespace {

// Feeds giflib from a Source and turns its failures into the core's results. giflib holds the
// GifInput given to openGif as its user data, so that must outlive the GifFile. The read callback
// can only answer with a short count; it leaves the reason in overLimit and ended, which openGif
// and gifFailure look at before giflib's error text.
int readInput(GifFileType* gif, GifByteType* bytes, int count) {
    auto* input = static_cast<GifInput*>(gif->UserData);
    if (count <= 0 || input->overLimit) return 0;
    Source& in = *input->in;
    const size_t got = in.read(bytes, static_cast<size_t>(count));
    if (got < static_cast<size_t>(count)) input->ended = true;
    if (input->keep) {
        // Nothing is kept in part: with keepLimit 100 and 90 bytes held, a read of 20 adds none,
        // and overLimit makes every later read give 0.
        if (input->keep->size() + got > input->keepLimit) {
            input->overLimit = true;
            return 0;
        }
        try {
            input->keep->insert(input->keep->end(), bytes, bytes + got);
        } catch (const std::bad_alloc&) {
            // An exception must not pass through giflib's C code, so lack of memory ends reading
            // as the limit does.
            input->overLimit = true;
            return 0;
        }
    }
    return static_cast<int>(got);
}

}  // namespace

void GifClose::operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
}

GifFile openGif(GifInput& input, Failure& failure) {
    int error = 0;
    GifFile gif(DGifOpen(&input, readInput, &error));
    if (gif) return gif;
    if (error == D_GIF_ERR_NOT_ENOUGH_MEM) {
        failure.set(PW_ERROR_MEMORY, "GIF: no memory to open the file");
    } else if (input.overLimit) {
        failure.set(PW_ERROR_LIMIT, "GIF: the file is larger than the reader's memory limit");
    } else if (input.in->failed()) {
        failure.set(PW_ERROR_READ, "GIF: reading failed in the header");
    } else if (input.ended || input.in->ended()) {
        failure.set(PW_ERROR_TRUNCATED, "GIF: the data ends inside the header or the global colour table");
    } else {
        const char* why = GifErrorString(error);
        failure.set(PW_ERROR_FORMAT, "GIF: %s", why ? why : "the header is not a GIF's");
    }
    return nullptr;
}

pw_result gifFailure(const GifInput& input, const GifFileType* gif, Failure& failure, const char* where) {
    if (input.overLimit) return failure.set(PW_ERROR_LIMIT, "GIF: the file is larger than the reader's memory limit");
    // Any short read sets ended, so failed() is asked first to tell a reading error from data that
    // ends.
    if (input.in->failed()) return failure.set(PW_ERROR_READ, "GIF: reading failed %s", where);
    if (input.ended || input.in->ended()) return failure.set(PW_ERROR_TRUNCATED, "GIF: the data ends %s", where);
    if (gif->Error == D_GIF_ERR_NOT_ENOUGH_MEM) return failure.set(PW_ERROR_MEMORY, "GIF: no memory %s", where);
    const char* why = GifErrorString(gif->Error);
    return failure.set(PW_ERROR_CORRUPT, "GIF: %s %s", why ? why : "broken data", where);
}

bool readGifExtension(GifFileType* gif, GraphicsControlBlock& control) {
    int code = 0;
    GifByteType* data = nullptr;
    if (DGifGetExtension(gif, &code, &data) == GIF_ERROR) return false;
    // data[0] is the sub-block's length; one shorter than 4 leaves control as it was.
    if (code == GRAPHICS_EXT_FUNC_CODE && data && data[0] >= 4) DGifExtensionToGCB(data[0], data + 1, &control);
    // The remaining sub-blocks must be read up to the null that ends them, or the next record
    // would be looked for inside this extension.
    while (data)
        if (DGifGetExtensionNext(gif, &data) == GIF_ERROR) return false;
    return true;
}

void forgetGifImages(GifFileType* gif) {
    GifFreeSavedImages(gif);
    // Pointer and count are reset together, so giflib starts a new array at the next image.
    gif->SavedImages = nullptr;
    gif->ImageCount = 0;
}

}  // namespace pwcore
