// SPDX-License-Identifier: MIT
#include "failure.h"

#include <cstdio>

namespace pwcore {

// Formats a failure's reason into a fixed buffer, cutting longer text to fit, and stores its code
// beside it.
pw_result Failure::record(pw_result code, const char* format, va_list args) {
    std::vsnprintf(text_, sizeof text_, format, args);
    code_ = code;
    return code;
}

pw_result Failure::set(pw_result code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    record(code, format, args);
    va_end(args);
    return code;
}

pw_result Failure::keep(pw_result code, const char* format, ...) {
    // PW_END does not count as failed, so a failure after it is still recorded.
    if (failed()) return code_;
    va_list args;
    va_start(args, format);
    record(code, format, args);
    va_end(args);
    return code;
}

}  // namespace pwcore
