#!/bin/sh
# SPDX-License-Identifier: MIT
# The built libpixelwren.so exports exactly the names of core/pixelwren.symbols, which are
# the PW_API functions the public headers declare, each a C function with the pw_ prefix
# under the version node (no data, no C++ name); and it loads no window system (no FLTK,
# no X11). Every fault is listed before the test fails. scripts/update-symbols writes the
# file anew when the interface changes on purpose.
. "$(dirname "$0")/common.sh"
here=$(cd "$(dirname "$0")" && pwd)
for tool in nm readelf c++filt; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is missing (binutils)"
done
library="$PW_BUILD/core/libpixelwren.so.$PW_VERSION"
symbols="$PW_SOURCE/core/pixelwren.symbols"
[ -f "$library" ] || fail "core/libpixelwren.so.$PW_VERSION is not built"
[ -f "$symbols" ] || fail "core/pixelwren.symbols is missing; scripts/update-symbols writes it"
faults=0
fault() {
  echo "$test_name: $*" >&2
  faults=$((faults + 1))
}
# Prints the lines of file $1 that file $2 lacks, one a line under the heading $3.
lacking() {
  LC_ALL=C comm -23 "$1" "$2" >"$scratch/lacking"
  if [ -s "$scratch/lacking" ]; then
    fault "$3:"
    sed 's/^/    /' "$scratch/lacking" >&2
  fi
}

# The exports against the file (its lines starting with # are comments).
"$here/core_symbols.sh" "$library" >"$scratch/built"
grep -v '^#' "$symbols" | LC_ALL=C sort >"$scratch/listed"
lacking "$scratch/listed" "$scratch/built" "the file lists names the library does not export"
lacking "$scratch/built" "$scratch/listed" "the library exports names the file does not list (scripts/update-symbols, if meant)"

# The exports against the headers' declarations: PW_API TYPE NAME(.
grep -hv "^ *#" "$PW_SOURCE"/core/include/pixelwren/*.h | tr '\n' ' ' | grep -o 'PW_API[^(;]*(' |
  sed 's/.*[^a-zA-Z0-9_]\([a-zA-Z0-9_]*\) *($/\1/' | LC_ALL=C sort -u >"$scratch/declared"
[ -s "$scratch/declared" ] || fault "no PW_API declaration found in core/include/pixelwren/*.h"
sed 's/@.*//' "$scratch/built" | LC_ALL=C sort -u >"$scratch/exported"
lacking "$scratch/declared" "$scratch/exported" "the headers declare functions the library does not export"
lacking "$scratch/exported" "$scratch/declared" "the library exports names no public header declares"

# Each export on its own: a C function with the prefix, under the version node.
LC_ALL=C nm -D --defined-only "$library" | awk '!($2 == "A" && $3 !~ /@/)' >"$scratch/exports"
[ -s "$scratch/exports" ] || fault "the library exports nothing"
while read -r _ type symbol; do
  name=${symbol%%@*}
  case "$name" in
    _Z*) fault "$symbol is a C++ name: $(echo "$name" | c++filt)" ;;
    pw_*) ;;
    *) fault "$symbol lacks the pw_ prefix" ;;
  esac
  [ "$type" = T ] || fault "$symbol is of nm type $type, not T: only functions are exported, no data or weak symbol"
  case "$symbol" in
    *@@PIXELWREN_*) ;;
    *) fault "$symbol is under no version node" ;;
  esac
done <"$scratch/exports"

# The core reads and writes files; a window system comes only with the kit.
readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' >"$scratch/needed"
window_system=$(grep -E '^lib(fltk|X11|X[a-z]|xcb|GL)' "$scratch/needed" | tr '\n' ' ' || true)
[ -z "$window_system" ] || fault "the library needs $window_system"

[ "$faults" -eq 0 ] || fail "$faults faults"
echo "$test_name: $(wc -l <"$scratch/built") pw_ functions as the file lists them; needs only $(tr '\n' ' ' <"$scratch/needed")"
