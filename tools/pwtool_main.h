// SPDX-License-Identifier: MIT
// pwtool's whole run as a function, so that a program other than pwtool's own main
// (the fuzz target) runs its commands in process.
#pragma once

// Runs the command line argv as pwtool does; gives its exit status.
int pwtoolMain(int argc, char** argv);
