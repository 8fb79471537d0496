#!/bin/sh
# `cpack -G DEB` packs this build into a .deb that holds the programs, the library, its
# headers, the manual pages and the desktop files, depends on what they load (the FLTK
# runtime where the desktop is built), and whose pwtool runs from the unpacked tree.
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
dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -qx './shlibs' || fail "the package has no shlibs file"

root="$scratch/root"
dpkg -x "$deb" "$root" || fail "dpkg -x cannot unpack the package"
for path in usr/bin/pwtool usr/bin/pwimage usr/include/pixelwren/pixelwren.h \
  usr/include/pixelwren/screen.h usr/share/applications/pwimage.desktop \
  usr/share/doc/pixelwren/copyright usr/share/doc/pixelwren/changelog.gz; do
  [ -e "$root/$path" ] || fail "the package lacks /$path"
done
if [ "${PW_PWTOOL_PAGE:-OFF}" = ON ]; then
  [ -e "$root/usr/share/man/man1/pwtool.1.gz" ] || fail "the package lacks pwtool.1.gz"
fi
library=$(find "$root/usr/lib" -name 'libpixelwren.so.0' | head -n 1)
[ -n "$library" ] || fail "the package lacks libpixelwren.so.0"
libdir=$(dirname "$library")
for file in libpixelwren.a pkgconfig/pixelwren.pc cmake/Pixelwren/PixelwrenConfig.cmake; do
  [ -e "$libdir/$file" ] || fail "the package lacks ${libdir#"$root"}/$file"
done

version=$(LD_LIBRARY_PATH="$libdir" "$root/usr/bin/pwtool" --version) || fail "the packaged pwtool --version failed"
[ "$version" = "pwtool $PW_VERSION" ] || fail "the packaged pwtool says \"$version\""
echo "$test_name: $(basename "$deb") unpacks, and its pwtool --version says \"$version\""
