// SPDX-License-Identifier: MIT
// How many workers --jobs asks for.
#pragma once

// asked when given (above 0), else one for each online core.
unsigned workersFor(long asked);
