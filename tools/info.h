// SPDX-License-Identifier: MIT
// pwtool info: the Info box of each file, as text or as one JSON object a line.
#pragma once

#include "options.h"

int info(const Options& o);
