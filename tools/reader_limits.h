// SPDX-License-Identifier: MIT
// The limits that the tool's readers hold to: the core's own, unless the process set a
// cap on them before its first reader (the fuzz target does, so that an input stays
// within the fuzzer's memory while its sizes may reach 65535 each way).
#pragma once

#include <pixelwren/pixelwren.h>

// Each nonzero field of cap bounds that field of every reader made after it.
void capReaderLimits(const pw_limits& cap);
// wanted (a field of 0: the core's default), each field held to the cap.
pw_limits readerLimits(const pw_limits& wanted = {});
