// SPDX-License-Identifier: MIT
#include "workers.h"

#include <unistd.h>

// Settles the worker count, falling back to 1 when sysconf returns -1 for the cores.
unsigned workersFor(long asked) {
    if (asked > 0) return static_cast<unsigned>(asked);
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    return cores > 0 ? static_cast<unsigned>(cores) : 1;
}
