#!/bin/sh
# SPDX-License-Identifier: MIT
# `cmake --install` puts the programs, the two libraries (the core and the kit) with their
# headers, pkg-config files and CMake packages, and the manual pages under the prefix; the
# programs run from there, each library's pkg-config file names that library alone, and
# each installed header of the kit compiles on its own (c_consumer_test.sh does the core's).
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
# The prefix's MIME database knows the flic's type word without the file's extension.
[ -f "$prefix/share/mime/mime.cache" ] || fail "the install left no share/mime/mime.cache"
printf '\200\0\0\0\021\257' >"$scratch/no-extension" && head -c 122 /dev/zero >>"$scratch/no-extension" &&
  XDG_DATA_HOME="$prefix/share" XDG_DATA_DIRS="$prefix/share" \
    gio info -a standard::content-type "$scratch/no-extension" 2>/dev/null | grep -q "content-type: video/x-flic$" ||
  fail "a flic without its extension is not video/x-flic in the prefix's MIME database"
program=$(sed -n 's/^Exec=//p' "$entry" | cut -d ' ' -f 1)
[ -x "$prefix/bin/$program" ] || fail "the entry starts \"$program\", which is not installed"
# The installed program runs: without a display it says why and ends with 1.
status=0
env -u DISPLAY -u LD_LIBRARY_PATH "$prefix/bin/$program" >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "the installed program ended with $status without a display"

# --- pwtool runs from the prefix, with the library it was linked against -------------
version=$(env -u LD_LIBRARY_PATH "$prefix/bin/pwtool" --version) || fail "the installed pwtool --version failed"
[ "$version" = "pwtool $PW_VERSION" ] || fail "pwtool --version says \"$version\", not \"pwtool $PW_VERSION\""
major=${PW_VERSION%%.*}
needs_library=no
readelf -d "$prefix/bin/pwtool" | grep -q "NEEDED.*\[libpixelwren-kit\.so\.$major\]" && needs_library=yes
if [ "$PW_LINK_SHARED" = ON ]; then
  [ "$needs_library" = yes ] || fail "pwtool does not load libpixelwren-kit.so.$major though PW_LINK_SHARED is on"
else
  [ "$needs_library" = no ] || fail "pwtool loads libpixelwren-kit.so.$major though PW_LINK_SHARED is off"
fi

# --- the libraries -------------------------------------------------------------------
lib="$prefix/$PW_LIBDIR"
for name in libpixelwren libpixelwren-kit; do
  file="$lib/$name.so.$PW_VERSION"
  [ -f "$file" ] || fail "lib/$name.so.$PW_VERSION is not installed"
  soname=$(readelf -d "$file" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = "$name.so.$major" ] || fail "the SONAME of $name is \"$soname\", not $name.so.$major"
  for link in "$name.so" "$name.so.$major"; do
    [ "$(readlink -f "$lib/$link")" = "$(readlink -f "$file")" ] || fail "lib/$link does not lead to $name.so.$PW_VERSION"
  done
  [ ! -x "$file" ] || fail "lib/$name.so.$PW_VERSION is installed executable"
  [ -f "$lib/$name.a" ] || fail "lib/$name.a is not installed"
done
# Each archive holds its own library: the kit's names in the kit's, only pw_ functions
# (and no window system) in the core's.
nm -C --defined-only "$lib/libpixelwren-kit.a" >"$scratch/kit-names"
for archive_member in pwInit pwShowPcx GetDC; do
  grep -q " T $archive_member(" "$scratch/kit-names" || fail "lib/libpixelwren-kit.a does not define $archive_member"
done
nm --defined-only "$lib/libpixelwren.a" >"$scratch/core-names"
for function in pw_reader_create pw_writer_finish pw_quantize; do
  grep -q " T $function\$" "$scratch/core-names" || fail "lib/libpixelwren.a does not define $function"
done
! grep -q " T _Z6pwInitv$" "$scratch/core-names" || fail "lib/libpixelwren.a holds the kit"

# --- headers ----------------------------------------------------------------------------
for header in common.h image.h reader.h writer.h quantize.h pixelwren.h; do
  [ -f "$prefix/include/pixelwren/$header" ] || fail "include/pixelwren/$header is not installed"
done
grep -q "pw_reader_create" "$prefix/include/pixelwren/reader.h" ||
  fail "include/pixelwren/ does not hold the core's headers"
for header in pixelwren.h screen.h version.h platform/winapi.h platform/wing.h; do
  [ -f "$prefix/include/pixelwren-kit/$header" ] || fail "include/pixelwren-kit/$header is not installed"
done

# --- pkg-config: each file names its own library, with what a static link needs ----------
export PKG_CONFIG_PATH="$lib/pkgconfig"
for package in pixelwren pixelwren-kit; do
  [ "$(pkg-config --modversion "$package")" = "$PW_VERSION" ] || fail "$package.pc gives another version"
done
libs=$(pkg-config --libs pixelwren | tr -s " " | sed "s/ $//")
[ "$libs" = "-L$(pkg-config --variable=libdir pixelwren) -lpixelwren" ] || fail "pkg-config --libs pixelwren says \"$libs\""
static=" $(pkg-config --static --libs pixelwren) "
for flag in -lpixelwren -lpng16 -lz -lgif -lstdc++ -lm -pthread; do
  case "$static" in *" $flag "*) ;; *) fail "pkg-config --static --libs pixelwren lacks $flag: \"$static\"" ;; esac
done
case "$static" in *-lfltk* | *-lX11* | *pixelwren-kit*) fail "pixelwren.pc names the kit or a window system: \"$static\"" ;; esac
kit_static=" $(pkg-config --static --libs pixelwren-kit) "
case "$kit_static" in *" -lpixelwren-kit "*) ;; *) fail "pixelwren-kit.pc does not name -lpixelwren-kit" ;; esac
case "$kit_static" in *" -lpixelwren "*) fail "pixelwren-kit.pc names the core's library, whose code the kit holds" ;; esac
if [ "${PW_DESKTOP:-OFF}" = ON ]; then
  case "$kit_static" in *" -lfltk "*) ;; *) fail "pkg-config --static --libs pixelwren-kit lacks FLTK: \"$kit_static\"" ;; esac
fi

# The kit's headers compile alone with only the flags pkg-config gives, as
# <pixelwren-kit/...> the way <pixelwren/...> did before the core took that folder.
cflags=$(pkg-config --cflags pixelwren-kit)
for header in pixelwren.h screen.h version.h; do
  printf '#include <pixelwren-kit/%s>\n' "$header" >"$scratch/alone.cpp"
  # shellcheck disable=SC2086
  "$PW_CXX" -std=c++20 -Wall -Wextra -Wpedantic -Wshadow -Werror -fsyntax-only $cflags "$scratch/alone.cpp" ||
    fail "<pixelwren-kit/$header> does not compile on its own"
done
rest=${PW_VERSION#*.}; minor=${rest%%.*}; patch=${rest#*.}
printf '#include <pixelwren-kit/version.h>\nstatic_assert(PIXELWREN_VERSION_MAJOR == %s && PIXELWREN_VERSION_MINOR == %s && PIXELWREN_VERSION_PATCH == %s);\n' \
  "$major" "$minor" "$patch" >"$scratch/version.cpp"
# shellcheck disable=SC2086
"$PW_CXX" -std=c++20 -fsyntax-only $cflags "$scratch/version.cpp" || fail "version.h does not say $PW_VERSION"
# No test hook reaches a program built on the kit.
[ ! -e "$prefix/include/pixelwren-kit/platform/test_hooks.h" ] || fail "test_hooks.h is installed"
! grep -rq "setTickSource\|withholdWinGOrdinal" "$prefix/include" || fail "an installed header declares a test hook"

# --- the CMake packages --------------------------------------------------------------
for package in Pixelwren PixelwrenKit; do
  for file in Config.cmake ConfigVersion.cmake Targets.cmake; do
    [ -f "$lib/cmake/$package/$package$file" ] || fail "lib/cmake/$package/$package$file is not installed"
  done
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
echo "$test_name: programs, both libraries, their headers, pkg-config files and CMake packages, and manual pages are in place"
