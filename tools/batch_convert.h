// SPDX-License-Identifier: MIT
// convert IN... -o DIR: each input written as DIR/NAME.EXT, several at a time.
#pragma once

#include "options.h"

// Converts every input of o.files into o.outputDir, on o.jobs workers at once (0: one a
// core), each exactly as `convert IN DIR/NAME.EXT` with the same options writes it. A
// failed input is named and the rest go on; kExitFileFailed when any failed.
int convertBatch(const Options& o);
