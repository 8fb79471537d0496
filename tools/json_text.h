// SPDX-License-Identifier: MIT
// Text as a JSON string, for info --json.
#pragma once

#include <string>

// text quoted and escaped. A name is bytes, not always UTF-8: a byte that begins no
// well-formed UTF-8 sequence (an overlong form, a surrogate, past U+10FFFF) is given as
// U+FFFD, so that the line stays JSON; pwtool(1) tells it.
std::string jsonString(const std::string& text);
