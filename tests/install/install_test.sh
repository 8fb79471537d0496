#!/bin/sh
# `cmake --install` puts the programs, the library, its headers, pkg-config file and CMake
# package, and the manual pages under the prefix; the programs run from there, and each
# installed header compiles on its own.
. "$(dirname "$0")/common.sh"
prefix="$scratch/prefix"
install_into "$prefix"

# --- pwimage and its desktop entry ---------------------------------------------------
[ -x "$prefix/bin/pwimage" ] || fail "bin/pwimage is not installed"
entry="$prefix/share/applications/pwimage.desktop"
[ -f "$entry" ] || fail "share/applications/pwimage.desktop is not installed"
[ "$(head -n 1 "$entry")" = "[Desktop Entry]" ] || fail "the entry does not begin with its group"
for line in "Type=Application" "Name=Image File Demo" "Terminal=false"; do
  grep -qx "$line" "$entry" || fail "the entry lacks $line"
done
program=$(sed -n 's/^Exec=//p' "$entry" | cut -d ' ' -f 1)
[ -x "$prefix/bin/$program" ] || fail "the entry starts \"$program\", which is not installed"
# The installed program runs: without a display it says why and ends with 1.
status=0
env -u DISPLAY -u LD_LIBRARY_PATH "$prefix/bin/$program" >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "the installed program ended with $status without a display"

# --- pwtool runs from the prefix, with the library it was linked against -------------
version=$(env -u LD_LIBRARY_PATH "$prefix/bin/pwtool" --version) || fail "the installed pwtool --version failed"
[ "$version" = "pwtool $PW_VERSION" ] || fail "pwtool --version says \"$version\", not \"pwtool $PW_VERSION\""
needs_library=no
readelf -d "$prefix/bin/pwtool" | grep -q 'NEEDED.*\[libpixelwren\.so\.0\]' && needs_library=yes
if [ "$PW_LINK_SHARED" = ON ]; then
  [ "$needs_library" = yes ] || fail "pwtool does not load libpixelwren.so.0 though PW_LINK_SHARED is on"
else
  [ "$needs_library" = no ] || fail "pwtool loads libpixelwren.so.0 though PW_LINK_SHARED is off"
fi

# --- the library -------------------------------------------------------------------
lib="$prefix/$PW_LIBDIR"
[ -f "$lib/libpixelwren.so.$PW_VERSION" ] || fail "lib/libpixelwren.so.$PW_VERSION is not installed"
soname=$(readelf -d "$lib/libpixelwren.so.$PW_VERSION" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = "libpixelwren.so.${PW_VERSION%%.*}" ] || fail "the SONAME is \"$soname\""
for link in libpixelwren.so libpixelwren.so.0; do
  [ "$(readlink -f "$lib/$link")" = "$(readlink -f "$lib/libpixelwren.so.$PW_VERSION")" ] ||
    fail "lib/$link does not lead to libpixelwren.so.$PW_VERSION"
done
[ ! -x "$lib/libpixelwren.so.$PW_VERSION" ] || fail "the shared library is installed executable"
for archive_member in pwInit pwShowPcx GetDC; do
  nm -C --defined-only "$lib/libpixelwren.a" | grep -q " T $archive_member(" ||
    fail "lib/libpixelwren.a does not define $archive_member"
done

# --- headers: each compiles alone, with only the flags pkg-config gives ------------
export PKG_CONFIG_PATH="$lib/pkgconfig"
[ "$(pkg-config --modversion pixelwren)" = "$PW_VERSION" ] || fail "pixelwren.pc gives another version"
cflags=$(pkg-config --cflags pixelwren)
for header in pixelwren.h screen.h version.h; do
  printf '#include <pixelwren/%s>\n' "$header" >"$scratch/alone.cpp"
  # shellcheck disable=SC2086
  "$PW_CXX" -std=c++20 -Wall -Wextra -Wpedantic -Wshadow -Werror -fsyntax-only $cflags "$scratch/alone.cpp" ||
    fail "<pixelwren/$header> does not compile on its own"
done
major=${PW_VERSION%%.*}; rest=${PW_VERSION#*.}; minor=${rest%%.*}; patch=${rest#*.}
printf '#include <pixelwren/version.h>\nstatic_assert(PIXELWREN_VERSION_MAJOR == %s && PIXELWREN_VERSION_MINOR == %s && PIXELWREN_VERSION_PATCH == %s);\n' \
  "$major" "$minor" "$patch" >"$scratch/version.cpp"
# shellcheck disable=SC2086
"$PW_CXX" -std=c++20 -fsyntax-only $cflags "$scratch/version.cpp" || fail "version.h does not say $PW_VERSION"
# No test hook reaches a program built on the kit.
[ ! -e "$prefix/include/pixelwren/platform/test_hooks.h" ] || fail "test_hooks.h is installed"
! grep -rq "setTickSource\|withholdWinGOrdinal" "$prefix/include" || fail "an installed header declares a test hook"

# --- the CMake package ---------------------------------------------------------------
for file in PixelwrenConfig.cmake PixelwrenConfigVersion.cmake PixelwrenTargets.cmake; do
  [ -f "$lib/cmake/Pixelwren/$file" ] || fail "lib/cmake/Pixelwren/$file is not installed"
done

# --- manual pages ----------------------------------------------------------------------
man1="$prefix/share/man/man1"
if [ "${PW_PWTOOL_PAGE:-OFF}" = ON ]; then
  page="$man1/pwtool.1.gz"
  [ -f "$page" ] || fail "share/man/man1/pwtool.1.gz is not installed"
  text=$(gzip -dc "$page") || fail "pwtool.1.gz is not gzip"
  for section in '.SH EXAMPLES' '.SH "EXIT STATUS"'; do
    printf '%s\n' "$text" | grep -qF "$section" || fail "pwtool.1 has no $section section"
  done
  # The page says what --help says: each form of the usage is on it, as --help has it.
  page_text=$(printf '%s\n' "$text" | sed -e 's/^\.[A-Z][A-Z]* *//' -e 's/\\f[BIRP]//g' \
    -e 's/\\[,/&]//g' -e 's/\\-/-/g' | tr -s ' \n' '  ')
  "$prefix/bin/pwtool" --help | sed -n 's/.*\(pwtool [a-z-].*\)/\1/p' | tr -s ' ' >"$scratch/forms"
  [ -s "$scratch/forms" ] || fail "pwtool --help shows no form of the command"
  while IFS= read -r form; do
    case "$page_text" in
      *"$form"*) ;;
      *) fail "pwtool.1 does not show \"$form\" as --help does" ;;
    esac
  done <"$scratch/forms"
fi
for source in "$PW_SOURCE"/man/*.1; do
  [ -e "$source" ] || continue
  name=$(basename "$source")
  [ -f "$man1/$name.gz" ] || fail "man/$name is not installed as share/man/man1/$name.gz"
done
echo "$test_name: programs, library, headers, pkg-config, CMake package and manual pages are in place"
