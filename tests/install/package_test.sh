#!/bin/sh
# SPDX-License-Identifier: MIT
# `cpack -G DEB` packs this build into a .deb that holds the programs, both libraries (the
# core and the kit) with their headers, pkg-config files and CMake packages, the manual
# pages, the desktop files and the machine-readable copyright (MIT); it depends on what they
# load (the FLTK runtime where the desktop is built), and its pwtool runs from the unpacked
# tree.
. "$(dirname "$0")/common.sh"
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is missing (dpkg-dev, cmake)"
done
cpack_program="$(dirname "$PW_CMAKE")/cpack"
[ -x "$cpack_program" ] || cpack_program=cpack
"$cpack_program" -G DEB --config "$PW_BUILD/CPackConfig.cmake" -B "$scratch/out" >"$scratch/log" 2>&1 ||
  { cat "$scratch/log" >&2; fail "cpack -G DEB failed"; }
deb=$(ls "$scratch"/out/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb"

depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *libc6*) ;; *) fail "Depends does not name libc6: \"$depends\"" ;; esac
if [ "${PW_DESKTOP:-OFF}" = ON ]; then
  case "$depends" in *libfltk1.3*) ;; *) fail "Depends does not name the FLTK runtime: \"$depends\"" ;; esac
fi
major=${PW_VERSION%%.*}
dpkg-deb --ctrl-tarfile "$deb" | tar -x -C "$scratch" ./shlibs 2>/dev/null || fail "the package has no shlibs file"
for name in libpixelwren libpixelwren-kit; do
  grep -q "^$name $major " "$scratch/shlibs" || fail "the shlibs file does not name $name $major"
done

root="$scratch/root"
dpkg -x "$deb" "$root" || fail "dpkg -x cannot unpack the package"
for path in usr/bin/pwtool usr/bin/pwimage \
  usr/include/pixelwren/pixelwren.h usr/include/pixelwren/common.h usr/include/pixelwren/reader.h \
  usr/include/pixelwren/writer.h usr/include/pixelwren/image.h usr/include/pixelwren/quantize.h \
  usr/include/pixelwren-kit/pixelwren.h usr/include/pixelwren-kit/screen.h usr/include/pixelwren-kit/version.h \
  usr/include/pixelwren-kit/platform/winapi.h usr/include/pixelwren-kit/platform/wing.h \
  usr/share/applications/pwimage.desktop usr/share/doc/pixelwren/copyright usr/share/doc/pixelwren/changelog.gz \
  usr/share/doc/pixelwren/examples/pcx-to-png/pcx_to_png.c usr/share/doc/pixelwren/examples/kit/pcx-to-bmp/pcx_to_bmp.cpp; do
  [ -e "$root/$path" ] || fail "the package lacks /$path"
done
if [ "${PW_PWTOOL_PAGE:-OFF}" = ON ]; then
  [ -e "$root/usr/share/man/man1/pwtool.1.gz" ] || fail "the package lacks pwtool.1.gz"
fi
library=$(find "$root/usr/lib" -name "libpixelwren.so.$major" | head -n 1)
[ -n "$library" ] || fail "the package lacks libpixelwren.so.$major"
libdir=$(dirname "$library")
for file in "libpixelwren-kit.so.$major" libpixelwren.a libpixelwren-kit.a pkgconfig/pixelwren.pc \
  pkgconfig/pixelwren-kit.pc cmake/Pixelwren/PixelwrenConfig.cmake cmake/PixelwrenKit/PixelwrenKitConfig.cmake; do
  [ -e "$libdir/$file" ] || fail "the package lacks ${libdir#"$root"}/$file"
done

# The copyright file in Debian's machine-readable form, naming the licence of LICENSE.
copyright="$root/usr/share/doc/pixelwren/copyright"
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file is not in the machine-readable format"
grep -qx "License: MIT" "$copyright" || fail "the copyright file names no MIT licence"
grep -q "^Copyright: .*the Pixelwren developers" "$copyright" || fail "the copyright file names no holder"
head -n 1 "$PW_SOURCE/LICENSE" | grep -q "^MIT License" || fail "LICENSE is not the MIT licence"

version=$(LD_LIBRARY_PATH="$libdir" "$root/usr/bin/pwtool" --version) || fail "the packaged pwtool --version failed"
[ "$version" = "pwtool $PW_VERSION" ] || fail "the packaged pwtool says \"$version\""
echo "$test_name: $(basename "$deb") unpacks, and its pwtool --version says \"$version\""
