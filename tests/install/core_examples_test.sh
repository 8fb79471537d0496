#!/bin/sh
# SPDX-License-Identifier: MIT
# The core's C examples, as installed (pcx-to-png, flic-frames-rgb, flic-to-gif and the
# converter of api.md), build against the installed core alone with gcc -std=c99 -Wall
# -Wextra -pedantic -Werror: through find_package(Pixelwren), shared and static, and through
# pkg-config, shared and --static. Each build runs on the corpus, where Pillow and ffmpeg
# are the reference: stills to PNG, every frame of each flic into the program's own RGB
# buffer, each flic to GIF; broken flics end with a refusal, never a crash.
. "$(dirname "$0")/common.sh"
here=$(cd "$(dirname "$0")" && pwd)
corpus=${PW_CORPUS_DIR:-$PW_SOURCE/../shared/corpus}
[ -d "$corpus/flic" ] && [ -d "$corpus/pcx" ] || skip "no corpus at $corpus"
command -v pkg-config >/dev/null 2>&1 || skip "pkg-config is missing"
command -v ffmpeg >/dev/null 2>&1 || skip "ffmpeg is missing; it decodes the flics for reference"
/usr/bin/python3 -c 'import PIL' 2>/dev/null || skip "Pillow (python3-pil) is missing"
cc=${PW_CC:-cc}
flags="-std=c99 -Wall -Wextra -pedantic -Werror $sanitize"
prefix="$scratch/prefix"
install_into "$prefix"
lib="$prefix/$PW_LIBDIR"
examples="$scratch/examples"
mkdir -p "$examples"
for example in "$prefix"/share/doc/pixelwren/examples/*/; do
  [ "$(basename "$example")" = kit ] || cp -R "$example" "$examples/"
done
names="pcx-to-png flic-frames-rgb flic-to-gif convert"
for example in $names; do
  [ -f "$examples/$example/CMakeLists.txt" ] || fail "examples/$example is not installed"
done

# The reference's complete example of the core is the converter as it is shipped.
doc_example=$(sed -n '/^## A complete example/,/^## /p' "$prefix/share/doc/pixelwren/api.md" |
  sed -n '/^```c$/,/^```$/p' | sed '1d;$d')
[ "$doc_example" = "$(cat "$examples/convert/convert.c")" ] ||
  fail "the core's complete example in api.md is not examples/convert/convert.c"

# --- four builds of each ----------------------------------------------------------------
for example in $names; do
  name=$(echo "$example" | tr - _)
  build_against "$examples/$example" "$scratch/cmake-shared/$example" "$prefix" "$flags"
  build_against "$examples/$example" "$scratch/cmake-static/$example" "$prefix" "$flags" -DPIXELWREN_STATIC=ON
  mkdir -p "$scratch/pc-shared" "$scratch/pc-static"
  # shellcheck disable=SC2046,SC2086
  "$cc" $flags "$examples/$example/$name.c" -o "$scratch/pc-shared/$name" \
    $(PKG_CONFIG_PATH="$lib/pkgconfig" pkg-config --cflags --libs pixelwren) || fail "$example: the pkg-config build fails"
done
# With the shared library gone, -lpixelwren is the archive, and --static must give the rest.
mkdir -p "$scratch/shared-library"
mv "$lib"/libpixelwren.so* "$scratch/shared-library/"
for example in $names; do
  name=$(echo "$example" | tr - _)
  # shellcheck disable=SC2046,SC2086
  "$cc" $flags "$examples/$example/$name.c" -o "$scratch/pc-static/$name" \
    $(PKG_CONFIG_PATH="$lib/pkgconfig" pkg-config --static --cflags --libs pixelwren) ||
    fail "$example: the pkg-config --static build fails"
done
mv "$scratch/shared-library"/* "$lib/"

# --- runs on the corpus ---------------------------------------------------------------
reference() { /usr/bin/python3 "$here/core_reference.py" "$@"; }
# ends_cleanly STATUS WHAT: 0 or 1, as the examples promise; anything else is a crash.
ends_cleanly() {
  [ "$1" -le 1 ] || fail "$2 ended with $1"
}
out="$scratch/out"
mkdir -p "$out"
stills_matched=0 stills_unchecked=0 stills_refused=0 frames_matched=0 gifs_matched=0 refused=0
for build in cmake-shared cmake-static pc-shared pc-static; do
  bin() {
    case "$build" in cmake-*) echo "$scratch/$build/$1/$(echo "$1" | tr - _)" ;; *) echo "$scratch/$build/$(echo "$1" | tr - _)" ;; esac
  }
  run() { LD_LIBRARY_PATH="$lib" "$@"; }
  # Any still to PNG: the corpus's PCX files and its well-formed BMP files.
  for file in "$corpus"/pcx/*.pcx "$corpus"/bmp/g/*.bmp; do
    status=0
    run "$(bin pcx-to-png)" "$file" "$out/still.png" >/dev/null 2>"$out/why" || status=$?
    ends_cleanly "$status" "$build pcx_to_png $file"
    case "$file" in
      */ossfuzz-*) continue ;; # a crasher: a refusal or a picture, either will do
    esac
    if [ "$status" -ne 0 ]; then
      # A refusal holds where the reference cannot decode the file either.
      ! reference readable "$file" || fail "$build pcx_to_png refused $file, which Pillow reads: $(cat "$out/why")"
      stills_refused=$((stills_refused + 1))
      continue
    fi
    status=0
    reference still "$file" "$out/still.png" || status=$?
    case "$status" in
      0) stills_matched=$((stills_matched + 1)) ;;
      3) stills_unchecked=$((stills_unchecked + 1)) ;;
      *) fail "$build pcx_to_png: $file gave other colours than Pillow's" ;;
    esac
  done
  # Every frame of each flic into the program's own buffer; the last compared with ffmpeg's.
  for file in "$corpus"/flic/*.fli "$corpus"/flic/*.flc; do
    said=$(run "$(bin flic-frames-rgb)" "$file" "$out/last.ppm") || fail "$build flic_frames_rgb failed on $file"
    header_frames=$(od -An -tu2 -j6 -N2 "$file" | tr -d ' ')
    summary=$(printf '%s\n' "$said" | tail -n 1)
    case "$summary" in
      "$file: $header_frames frames of "*) ;;
      *) fail "$build flic_frames_rgb on $file said \"$summary\"; the header counts $header_frames frames" ;;
    esac
    [ "$(printf '%s\n' "$said" | grep -c '^frame ')" -eq "$header_frames" ] ||
      fail "$build flic_frames_rgb on $file did not report each frame"
    reference frame "$file" "$out/last.ppm" "$((header_frames - 1))" ||
      fail "$build flic_frames_rgb: the last frame of $file is not ffmpeg's"
    frames_matched=$((frames_matched + header_frames))
    run "$(bin flic-to-gif)" "$file" "$out/flic.gif" >/dev/null 2>"$out/progress" || {
      cat "$out/progress" >&2
      fail "$build flic_to_gif failed on $file"
    }
    tr '\r' '\n' <"$out/progress" | grep -qx "flic_to_gif: wrote frame $header_frames of $header_frames" ||
      fail "$build flic_to_gif on $file did not report its last frame written"
    reference gif "$file" "$out/flic.gif" >/dev/null || fail "$build flic_to_gif: $file's GIF begins with another picture"
    gifs_matched=$((gifs_matched + 1))
  done
  # Broken flics: a refusal with a reason, or the frames there are; never a crash.
  for file in "$corpus"/flic/malformed/*; do
    status=0
    run "$(bin flic-frames-rgb)" "$file" >/dev/null 2>"$out/why" || status=$?
    ends_cleanly "$status" "$build flic_frames_rgb $file"
    if [ "$status" -eq 1 ]; then
      grep -q "^flic_frames_rgb: " "$out/why" || fail "$build flic_frames_rgb refused $file without a reason"
      refused=$((refused + 1))
    fi
  done
  # The converter of api.md: a PCX file to BMP, the same colours.
  run "$(bin convert)" "$corpus/pcx/odd_stride.pcx" "$out/converted.bmp" || fail "$build convert failed"
  reference still "$corpus/pcx/odd_stride.pcx" "$out/converted.bmp" || fail "$build convert wrote other colours"
  # Usage: a wrong count of arguments ends with 2.
  for example in pcx-to-png flic-frames-rgb flic-to-gif; do
    status=0
    run "$(bin "$example")" >/dev/null 2>&1 || status=$?
    [ "$status" -eq 2 ] || fail "$build $example without arguments ended with $status, not 2"
  done
done
echo "$test_name: 4 builds each; stills as Pillow has them: $stills_matched (not checkable: $stills_unchecked; refused as by Pillow: $stills_refused); flic frames decoded, the last of each as ffmpeg's: $frames_matched; GIFs: $gifs_matched; broken flics refused: $refused"
