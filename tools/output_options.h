// SPDX-License-Identifier: MIT
// Which of convert's options apply to the output it writes: one that does not is
// refused, never passed over.
#pragma once

#include <string>

#include "options.h"

// What convert's command line says of the option that does not apply to its output;
// empty when each applies (or the output is not known yet, which is told elsewhere).
std::string optionNotApplying(const Options& o);
