// SPDX-License-Identifier: MIT
#include "png_session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kit/core/start_state.h"

namespace {

// The single kept reason: each note overwrites the one before, and the pointer that pwPngError
// hands out shows the change.
char lastReason[160];

// All or nothing: when copy reports failure the count given back is 0, never a partial one.
size_t readFromSource(void* user, uint8_t* into, size_t count) {
    return static_cast<ByteSource*>(user)->copy(into, count) ? count : 0;
}

}  // namespace

void notePngError(const char* reason) {
    // At most 159 characters are kept, leaving room for the terminator: a reason of 200 loses its
    // last 41.
    const size_t n = std::min(std::strlen(reason), sizeof lastReason - 1);
    std::memcpy(lastReason, reason, n);
    lastReason[n] = 0;
}

void resetPngError() { lastReason[0] = 0; }

const char* pwPngError() { return lastReason; }

void noteSessionError(const pwcore::PngSession& session) {
    const pwcore::PngMessages& m = session.messages();
    if (!m.warning[0]) return notePngError(m.error);
    // A reason longer than the kept one is cut short.
    if (std::snprintf(lastReason, sizeof lastReason, "%s (%s)", m.error, m.warning) < 0) lastReason[0] = 0;
}

bool openPngReading(pwcore::PngReading& reading, ByteSource& in) {
    pwcore::Limits limits;
    limits.maxWidth = limits.maxHeight = 65535;
    // The input carries the address of in, not a copy, so in has to outlive the reads made through
    // reading.
    return reading.open(pwcore::PngInput{readFromSource, nullptr, &in, "the file ends early"}, limits);
}

bool readKitPngHeader(pwcore::PngReading& reading, pwcore::PngHeader& header) {
    if (pwcore::readPngHeader(reading, header)) return true;
    noteSessionError(reading);
    return false;
}
