#!/bin/sh
# SPDX-License-Identifier: MIT
# The core as a C user meets it after `cmake --install`: each header compiles alone as C99
# and as C++11 to C++23 with -Wall -Wextra -pedantic -Werror, and beside the headers of
# X11, curses, libjpeg, libpng and giflib; a C99 program that includes only
# <pixelwren/pixelwren.h> (c_consumer/c_consumer.c) builds through pkg-config and through
# find_package(Pixelwren), shared and static, loads what each link promises and nothing of
# the kit, and passes all its checks.
. "$(dirname "$0")/common.sh"
here=$(cd "$(dirname "$0")" && pwd)
command -v pkg-config >/dev/null 2>&1 || skip "pkg-config is missing"
cc=${PW_CC:-cc}
strict="-Wall -Wextra -pedantic -Werror $sanitize"
prefix="$scratch/prefix"
install_into "$prefix"
lib="$prefix/$PW_LIBDIR"
export PKG_CONFIG_PATH="$lib/pkgconfig"
cflags=$(pkg-config --cflags pixelwren)

# --- the headers, alone and among others ----------------------------------------------
compile() { # compile FILE LANGUAGE-FLAGS...: syntax only, as strict as a user's build
  _file=$1
  shift
  case "$_file" in *.c) _compiler=$cc ;; *) _compiler=$PW_CXX ;; esac
  # shellcheck disable=SC2086
  "$_compiler" "$@" $strict -fsyntax-only $cflags $others_flags "$_file"
}
others_flags=""
for header in "$prefix"/include/pixelwren/*.h; do
  name=$(basename "$header")
  printf '#include <pixelwren/%s>\n' "$name" >"$scratch/alone.c"
  cp "$scratch/alone.c" "$scratch/alone.cpp"
  compile "$scratch/alone.c" -std=c99 || fail "<pixelwren/$name> does not compile alone as C99"
  for std in 11 14 17 20 23; do
    compile "$scratch/alone.cpp" -std=c++$std || fail "<pixelwren/$name> does not compile alone as C++$std"
  done
done

# Headers a program may well include beside the core's, where this system has them: the
# core must define no name of theirs, nor be upset by their macros (Status, OK, TRUE,
# INT32...). Xmd.h comes before jpeglib.h, which otherwise defines INT32 its own way.
others=""
missing=""
for header in X11/Xlib.h X11/Xmd.h curses.h jpeglib.h png.h gif_lib.h; do
  if printf '#include <stdio.h>\n#include <%s>\n' "$header" | "$cc" -E -x c - >/dev/null 2>&1; then
    others="$others$(printf '#include <%s>\\n' "$header")"
  else
    missing="$missing $header"
  fi
done
others_flags=$(pkg-config --cflags x11 libpng 2>/dev/null || true)
use='int uses_the_core(void) { pw_image* image = NULL; pw_result result = pw_image_create(&image, PW_PIXELS_RGB, 1, 1); pw_image_free(image); return result == PW_OK && PW_ERROR_FORMAT < 0; }'
{ printf '#include <pixelwren/pixelwren.h>\n#include <stdio.h>\n%b' "$others"; echo "$use"; } >"$scratch/first.c"
{ printf '#include <stdio.h>\n%b#include <pixelwren/pixelwren.h>\n' "$others"; echo "$use"; } >"$scratch/last.c"
for order in first last; do
  cp "$scratch/$order.c" "$scratch/$order.cpp"
  compile "$scratch/$order.c" -std=c99 || fail "<pixelwren/pixelwren.h> included $order among others does not compile as C99"
  for std in 11 14 17 20 23; do
    compile "$scratch/$order.cpp" -std=c++$std ||
      fail "<pixelwren/pixelwren.h> included $order among others does not compile as C++$std"
  done
done
others_flags=""
[ -z "$missing" ] || echo "$test_name: not compiled beside$missing: not on this system (scripts/setup installs them)"

# --- the program, built four ways -----------------------------------------------------
# run LABEL COMMAND...: runs the program with a folder of its own and keeps what it says.
run() {
  _label=$1
  shift
  mkdir -p "$scratch/out-$_label"
  "$@" "$PW_VERSION" "$scratch/out-$_label" >"$scratch/said-$_label" 2>&1 ||
    { cat "$scratch/said-$_label" >&2; fail "$_label: the program's checks failed"; }
  for group in names images quantize errors; do
    grep -q "^$group: " "$scratch/said-$_label" || fail "$_label: the program did not get to its $group checks"
  done
}
# loads LABEL PROGRAM yes|no: whether it needs libpixelwren.so.MAJOR; never the kit.
loads() {
  needed "$2" >"$scratch/needed"
  grep -qx "libpixelwren.so.${PW_VERSION%%.*}" "$scratch/needed" && said=yes || said=no
  [ "$said" = "$3" ] || fail "$1: loads libpixelwren.so: $said, expected $3 ($(tr '\n' ' ' <"$scratch/needed"))"
  ! grep -Eq '^lib(pixelwren-kit|fltk|X11)' "$scratch/needed" || fail "$1: loads the kit or a window system"
}
# A copy outside the source tree, so that nothing in a build can name that tree.
cp -R "$here/c_consumer" "$scratch/c_consumer"
source="$scratch/c_consumer/c_consumer.c"

# shellcheck disable=SC2046,SC2086
"$cc" -std=c99 $strict "$source" -o "$scratch/pc-shared" $(pkg-config --cflags --libs pixelwren) ||
  fail "the pkg-config shared build fails"
loads pc-shared "$scratch/pc-shared" yes
run pc-shared env LD_LIBRARY_PATH="$lib" "$scratch/pc-shared"

build_against "$scratch/c_consumer" "$scratch/cmake-shared" "$prefix" "$strict"
loads cmake-shared "$scratch/cmake-shared/c_consumer" yes
# CMake's build gives the program the prefix's library folder as its search path.
run cmake-shared env -u LD_LIBRARY_PATH "$scratch/cmake-shared/c_consumer"

build_against "$scratch/c_consumer" "$scratch/cmake-static" "$prefix" "$strict" -DPIXELWREN_STATIC=ON
loads cmake-static "$scratch/cmake-static/c_consumer" no
run cmake-static "$scratch/cmake-static/c_consumer"

# With the shared library gone, -lpixelwren can only be the archive: the static line of
# pixelwren.pc must then name everything the archive needs.
rm -f "$lib"/libpixelwren.so*
# shellcheck disable=SC2046,SC2086
"$cc" -std=c99 $strict "$source" -o "$scratch/pc-static" $(pkg-config --static --cflags --libs pixelwren) ||
  fail "the pkg-config --static build fails: \"$(pkg-config --static --libs pixelwren)\" is not enough"
loads pc-static "$scratch/pc-static" no
run pc-static "$scratch/pc-static"

pending=$(grep '^pending: ' "$scratch/said-pc-shared" | sed 's/^pending: //' || true)
sed 's/^/  /' "$scratch/said-pc-shared"
if [ -n "$pending" ]; then
  echo "$test_name: compiled but not yet round-tripped, for want of codecs in the library:"
  printf '%s\n' "$pending" | sed 's/^/  /'
fi
echo "$test_name: the headers compile as C99 and C++11 to C++23; the program passes built four ways"
