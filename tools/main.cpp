// SPDX-License-Identifier: MIT
#include "pwtool_main.h"

// Passes the command line to pwtoolMain and returns its exit status.
int main(int argc, char** argv) { return pwtoolMain(argc, argv); }
