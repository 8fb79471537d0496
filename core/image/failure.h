// SPDX-License-Identifier: MIT
// An object's last failure: its result code and the reason in words, which the C
// interface hands out as pw_reader_error / pw_writer_error. Internal to the core.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "pixelwren/common.h"

namespace pwcore {

class Failure {
public:
    // Records code with a printf-style reason; gives code, so that `return fail(...)` reads.
    pw_result set(pw_result code, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Keeps the first reason: a later, vaguer failure of the same work does not hide it.
    pw_result keep(pw_result code, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void clear() {
        code_ = PW_OK;
        text_[0] = '\0';
    }
    pw_result code() const { return code_; }
    bool failed() const { return code_ != PW_OK && code_ != PW_END; }
    const char* text() const { return text_; }

private:
    pw_result record(pw_result code, const char* format, va_list args) __attribute__((format(printf, 3, 0)));

    pw_result code_ = PW_OK;
    char text_[256] = "";
};

}  // namespace pwcore
