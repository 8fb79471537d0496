// SPDX-License-Identifier: MIT
// The flic file's header, and opening, moving and closing an open flic.
#include <cstring>

#include "flic/flic_header.h"
#include "kit/core/byte_source.h"
#include "kit/core/start_state.h"

namespace {

namespace core = pwcore::flic;
using core::kHeaderSize;
constexpr LONG kFirstChunk = core::kHeaderSize;

// Where pwFlicOpen reads a header it does not keep. Not the I/O buffer: a caller that
// decodes from memory has already placed the flic there.
uint8_t scratchHeader[kHeaderSize];

// The player draws palette pixels only: a deep-colour flic is not its format.
bool isFlicType(const uint8_t* header) { return core::isIndexedType(core::headerFields(header).type); }

// Opens the file and reads its header: PW_OK with the file left open at byte 128,
// PW_CANNOT_OPEN, or PW_NOT_THIS_FORMAT (file closed) when it is short or not a flic.
int16_t openAndReadHeader(LPCSTR path, uint8_t* header) {
    pwState.file = _lopen(path, OF_READ);
    if (pwState.file == HFILE_ERROR) return PW_CANNOT_OPEN;
    int32_t got = readFileBytes(pwState.file, header, kHeaderSize);
    if (got != static_cast<int32_t>(kHeaderSize) || !isFlicType(header)) {
        _lclose(pwState.file);
        return PW_NOT_THIS_FORMAT;
    }
    return PW_OK;
}

// Moves the file forward by a 32-bit unsigned distance from where it stands.
void seekForward(HFILE file, uint32_t distance) {
    while (distance > 0) {
        uint32_t step = distance > 0x7FFFFFFFu ? 0x7FFFFFFFu : distance;
        _llseek(file, static_cast<LONG>(step), 1);
        distance -= step;
    }
}

}  // namespace

void resetFlicScratchHeader() { std::memset(scratchHeader, 0, sizeof scratchHeader); }

int16_t pwFlicHeader(LPCSTR path, uint8_t* header) {
    int16_t result = openAndReadHeader(path, header);
    if (result == PW_OK) _lclose(pwState.file);
    return result;
}

int16_t pwFlicSize(const uint8_t* header, int16_t* width, int16_t* height) {
    const core::HeaderFields fields = core::headerFields(header);
    bool flic = core::isIndexedType(fields.type);
    *width = flic ? static_cast<int16_t>(fields.width) : -1;
    *height = flic ? static_cast<int16_t>(fields.height) : -1;
    return PW_OK;
}

int16_t pwFlicOpen(LPCSTR path, FlicContext* ctx) {
    int16_t result = openAndReadHeader(path, scratchHeader);
    if (result != PW_OK) return result;
    ctx->position = kFirstChunk;
    const core::HeaderFields fields = core::headerFields(scratchHeader);
    ctx->handle = pwState.file;
    ctx->frames = fields.frames;
    ctx->width = fields.width;
    ctx->height = fields.height;
    ctx->delay = core::kitTicksOf(fields);
    ctx->fromMemory = 0;
    return PW_OK;
}

int16_t pwFlicSkip(FlicContext* ctx, int16_t n) {
    pwState.file = ctx->handle;
    if (n < 0) {
        ctx->position = kFirstChunk;
        if (ctx->fromMemory == 0) _llseek(ctx->handle, kFirstChunk, 0);
        return PW_OK;
    }
    int16_t skipped = 0;
    for (; skipped < n; ++skipped) {
        uint8_t size[4];
        int32_t got = readFileBytes(ctx->handle, size, 4);
        if (got < 4) break;
        // The size counts the 4 bytes just read; chunk types are not looked at.
        uint32_t chunk = loadLe32(size);
        if (chunk >= 4)
            seekForward(ctx->handle, chunk - 4);
        else
            _llseek(ctx->handle, static_cast<LONG>(chunk) - 4, 1);
    }
    return skipped;
}

int16_t pwFlicClose(FlicContext* ctx) {
    pwState.file = ctx->handle;
    _lclose(ctx->handle);
    return PW_OK;
}
