#!/bin/sh
# SPDX-License-Identifier: MIT
# core_symbols.sh LIBRARY: the names a shared library exports, one a line as
# NAME@@VERSION-NODE, sorted; the form of core/pixelwren.symbols, which
# scripts/update-symbols writes with it and the symbols test compares with it.
# The version node's own absolute symbol (PIXELWREN_1) is a definition of the linker,
# not an export of the code, and is left out.
set -eu
LC_ALL=C nm -D --defined-only "$1" | awk '!($2 == "A" && $3 !~ /@/) { print $3 }' | LC_ALL=C sort
