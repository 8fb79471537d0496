#!/bin/sh
# SPDX-License-Identifier: MIT
# The Debian packages that scripts/package built (from debian/, into PW_PACKAGE_DIR or
# build-package/; scripts/package runs this test on them, and CTest does where they are):
# libpixelwren1 holds the core's shared library alone with its symbols, libpixelwren-dev
# the headers, link, stripped archive, pkg-config file and CMake package, pixelwren-tools
# pwtool and its page, pwimage the window and its desktop files, python3-pixelwren the
# Python module on the shared library; no package holds the kit,
# each has the machine-readable copyright (MIT), and the packaged pwtool runs.
. "$(dirname "$0")/common.sh"
command -v dpkg-deb >/dev/null 2>&1 || skip "dpkg-deb is missing (dpkg)"
dir=${PW_PACKAGE_DIR:-$PW_SOURCE/build-package}
major=${PW_VERSION%%.*}
deb() {
  _deb=$(ls "$dir/$1_$PW_VERSION"-*.deb 2>/dev/null | grep -v dbgsym | head -n 1)
  [ -n "$_deb" ] || return 1
  echo "$_deb"
}
deb "libpixelwren$major" >/dev/null || skip "no packages of $PW_VERSION in $dir (scripts/package builds them)"

root="$scratch/root"
for package in "libpixelwren$major" libpixelwren-dev pixelwren-tools pwimage python3-pixelwren; do
  file=$(deb "$package") || fail "there is no $package package of $PW_VERSION in $dir"
  mkdir -p "$root/$package" "$scratch/control/$package"
  dpkg-deb -x "$file" "$root/$package" && dpkg-deb -e "$file" "$scratch/control/$package" ||
    fail "dpkg-deb cannot unpack $file"
  (cd "$root/$package" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$scratch/$package.files"
  ! grep -q "pixelwren-kit" "$scratch/$package.files" || fail "$package holds the kit: $(grep pixelwren-kit "$scratch/$package.files")"
  copyright="$root/$package/usr/share/doc/$package/copyright"
  [ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "$package: the copyright file is not in the machine-readable format"
  grep -qx "License: MIT" "$copyright" || fail "$package: the copyright file names no MIT licence"
  grep -q "^Copyright: .*the Pixelwren developers" "$copyright" || fail "$package: the copyright file names no holder"
done
head -n 1 "$PW_SOURCE/LICENSE" | grep -q "^MIT License" || fail "LICENSE is not the MIT licence"
has() {
  grep -qx "$2" "$scratch/$1.files" || fail "$1 lacks /$2"
}
field() { dpkg-deb -f "$(deb "$1")" "$2"; }

# --- the runtime library: itself alone, one per architecture, its names listed ----------
library="libpixelwren$major"
grep -v '^usr/share/doc/' "$scratch/$library.files" >"$scratch/library-files"
triplet=$(sed -n "s|^usr/lib/\([^/]*\)/libpixelwren\.so\.$major\$|\1|p" "$scratch/library-files")
[ -n "$triplet" ] || fail "$library lacks usr/lib/TRIPLET/libpixelwren.so.$major"
lib="usr/lib/$triplet"
printf '%s\n' "$lib/libpixelwren.so.$major" "$lib/libpixelwren.so.$PW_VERSION" | LC_ALL=C sort >"$scratch/expected"
cmp -s "$scratch/library-files" "$scratch/expected" ||
  fail "$library holds other files than the library: $(tr '\n' ' ' <"$scratch/library-files")"
[ "$(field "$library" Multi-Arch)" = same ] || fail "$library is not Multi-Arch: same"
symbols="$scratch/control/$library/symbols"
[ -f "$symbols" ] || fail "$library has no symbols file"
head -n 1 "$symbols" | grep -q "^libpixelwren.so.$major $library " || fail "the symbols file does not name libpixelwren.so.$major"
grep -v '^#' "$PW_SOURCE/core/pixelwren.symbols" | sed 's/@@/@/' | while read -r name; do
  grep -q "^ $name " "$symbols" || { echo "$name" >"$scratch/unlisted"; break; }
done
[ ! -f "$scratch/unlisted" ] || fail "the package's symbols file lacks $(cat "$scratch/unlisted")"

# --- the development files ---------------------------------------------------------------
for path in usr/include/pixelwren/pixelwren.h usr/include/pixelwren/common.h usr/include/pixelwren/reader.h \
  usr/include/pixelwren/writer.h usr/include/pixelwren/image.h usr/include/pixelwren/quantize.h \
  "$lib/libpixelwren.so" "$lib/libpixelwren.a" "$lib/pkgconfig/pixelwren.pc" \
  "$lib/cmake/Pixelwren/PixelwrenConfig.cmake" "$lib/cmake/Pixelwren/PixelwrenConfigVersion.cmake" \
  usr/share/doc/libpixelwren-dev/examples/convert/convert.c; do
  has libpixelwren-dev "$path"
done
[ "$(readlink "$root/libpixelwren-dev/$lib/libpixelwren.so")" = "libpixelwren.so.$major" ] ||
  fail "libpixelwren.so leads to \"$(readlink "$root/libpixelwren-dev/$lib/libpixelwren.so")\""
case "$(field libpixelwren-dev Depends)" in *"$library (= $PW_VERSION-"*) ;; *)
  fail "libpixelwren-dev does not depend on its own $library: \"$(field libpixelwren-dev Depends)\"" ;;
esac
mkdir "$scratch/archive"
(cd "$scratch/archive" && ar x "$root/libpixelwren-dev/$lib/libpixelwren.a") || fail "libpixelwren.a is no archive"
! readelf -S "$scratch/archive"/*.o | grep -q '\.debug_' || fail "libpixelwren.a holds debug data"

# --- the programs --------------------------------------------------------------------------
has pixelwren-tools usr/bin/pwtool
has pixelwren-tools usr/share/man/man1/pwtool.1.gz
for path in usr/bin/pwimage usr/share/applications/pwimage.desktop usr/share/mime/packages/pwimage.xml \
  usr/share/thumbnailers/pwimage.thumbnailer usr/share/icons/hicolor/scalable/apps/pwimage.svg \
  usr/share/icons/hicolor/48x48/apps/pwimage.png usr/share/man/man1/pwimage.1.gz; do
  has pwimage "$path"
done
# The thumbnailer calls pwtool, which pwimage's package brings.
case "$(field pwimage Depends)" in *"pixelwren-tools (= $PW_VERSION-"*) ;; *)
  fail "pwimage does not depend on pixelwren-tools: \"$(field pwimage Depends)\"" ;;
esac
# --- the Python module: on the shared library, with numpy ---------------------------------
has python3-pixelwren usr/lib/python3/dist-packages/pixelwren/__init__.py
has python3-pixelwren usr/lib/python3/dist-packages/pixelwren/pillow.py
grep -q "^usr/lib/python3/dist-packages/pixelwren/_core\.cpython-.*\.so\$" "$scratch/python3-pixelwren.files" ||
  fail "python3-pixelwren lacks the compiled _core module"
case "$(field python3-pixelwren Depends)" in *"$library (= $PW_VERSION-"*python3-numpy*) ;; *)
  fail "python3-pixelwren does not depend on $library and python3-numpy: \"$(field python3-pixelwren Depends)\"" ;;
esac

version=$(LD_LIBRARY_PATH="$root/$library/$lib" "$root/pixelwren-tools/usr/bin/pwtool" --version) ||
  fail "the packaged pwtool --version failed"
[ "$version" = "pwtool $PW_VERSION" ] || fail "the packaged pwtool says \"$version\""
echo "$test_name: the five packages of $PW_VERSION hold their files, and the packaged pwtool says \"$version\""
