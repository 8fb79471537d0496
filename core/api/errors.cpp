// SPDX-License-Identifier: MIT
// The results, formats and version in words: the C interface's tables.
#include <strings.h>

#include "pixelwren/common.h"

extern "C" {

// The texts are literals: callers must not free them. A value outside the enumeration reaches the
// last return, so the result is never null.
PW_API const char* pw_strerror(pw_result result) {
    switch (result) {
    case PW_OK: return "success";
    case PW_END: return "no frame is left";
    case PW_ERROR_ARGUMENT: return "an argument is missing or out of range";
    case PW_ERROR_MEMORY: return "not enough memory";
    case PW_ERROR_OPEN: return "the file cannot be opened";
    case PW_ERROR_READ: return "reading failed";
    case PW_ERROR_WRITE: return "writing failed";
    case PW_ERROR_FORMAT: return "not a BMP, PCX, PNG, GIF, FLI or FLC file";
    case PW_ERROR_TRUNCATED: return "the data ends early";
    case PW_ERROR_CORRUPT: return "the data is damaged";
    case PW_ERROR_UNSUPPORTED: return "a kind of file that is not decoded";
    case PW_ERROR_LIMIT: return "over a limit set on the reader";
    case PW_ERROR_CANCELLED: return "cancelled";
    case PW_ERROR_STATE: return "a call out of order";
    case PW_ERROR_COLORS: return "the colours do not fit the format";
    case PW_ERROR_SIZE: return "a size the format cannot hold";
    }
    return "an unknown result";
}

// Version 1.2.3 gives 10203. Numbers compare in version order as long as minor and patch stay
// below 100.
PW_API uint32_t pw_version(void) { return PW_VERSION_MAJOR * 10000 + PW_VERSION_MINOR * 100 + PW_VERSION_PATCH; }

PW_API const char* pw_format_name(pw_format format) {
    switch (format) {
    case PW_FORMAT_BMP: return "bmp";
    case PW_FORMAT_PCX: return "pcx";
    case PW_FORMAT_PNG: return "png";
    case PW_FORMAT_GIF: return "gif";
    case PW_FORMAT_FLI: return "fli";
    case PW_FORMAT_FLC: return "flc";
    // Shares the final return with values outside the enumeration.
    case PW_FORMAT_UNKNOWN: break;
    }
    return "unknown";
}

PW_API pw_format pw_format_from_extension(const char* extension) {
    if (!extension) return PW_FORMAT_UNKNOWN;
    // Skips one dot, so "bmp" and ".BMP" both match; a whole file name does not.
    if (*extension == '.') ++extension;
    // Relies on the formats from BMP to FLC being consecutive values. A format added outside that
    // range would not be found until the bounds are moved.
    for (int f = PW_FORMAT_BMP; f <= PW_FORMAT_FLC; ++f)
        if (strcasecmp(extension, pw_format_name(static_cast<pw_format>(f))) == 0) return static_cast<pw_format>(f);
    return PW_FORMAT_UNKNOWN;
}

}  // extern "C"
