// SPDX-License-Identifier: MIT
// The kit's PNG reads and writes go through the core's libpng sessions and its reading of
// the header and rows (core/png); what stays here is the kit's own: its input (the kit's
// byte source, so that the I/O buffer and ioCount behave as for the other formats), its
// limits, and the reason that pwPngError gives. Internal to kit/png.
#pragma once

#include "kit/core/byte_source.h"
#include "kit/core/pixelwren.h"
#include "png/png_header.h"
#include "png/png_io.h"

// Keeps the reason of a refusal for pwPngError ("" clears it).
void notePngError(const char* reason);

// Keeps libpng's reason for the session's failure: its error, with its last warning
// after it in brackets.
void noteSessionError(const pwcore::PngSession& session);

// Starts a read of the PNG that in gives, sizes held to 16 bits each way; false when
// libpng had no memory. A file that ends early is "the file ends early".
bool openPngReading(pwcore::PngReading& reading, ByteSource& in);

// Reads the signature and the chunks up to the pixels into header; false, with the
// reason kept, when libpng gave up.
bool readKitPngHeader(pwcore::PngReading& reading, pwcore::PngHeader& header);
