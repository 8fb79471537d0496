// SPDX-License-Identifier: MIT
// Run-length encoding of one PCX scan line: the core's encoder, which the kit's writer
// shares (see core/pcx/pcx_encode.h), under the names the kit has always used.
#pragma once

#include "core/pcx/pcx_encode.h"

using pwcore::encodePcxLine;
using pwcore::encodePcxLineBytewise;
using pwcore::encodePcxLineVector;
using pwcore::pcxVectorEncoderAvailable;
