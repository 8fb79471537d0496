#!/bin/sh
# SPDX-License-Identifier: MIT
# The kit's examples (examples/kit/), as installed, build against the installed kit alone,
# once through find_package(PixelwrenKit) and once with nothing but `pkg-config --cflags
# --libs pixelwren-kit`, and the headless ones convert small pictures made here to exactly
# their colours. core_examples_test.sh does the core's C examples.
. "$(dirname "$0")/common.sh"
[ -x /usr/bin/python3 ] && /usr/bin/python3 -c 'import PIL' 2>/dev/null ||
  skip "Pillow (python3-pil) is missing; it makes the pictures and reads the results"
here=$(cd "$(dirname "$0")" && pwd)
prefix="$scratch/prefix"
install_into "$prefix"
examples="$scratch/examples"
cp -R "$prefix/share/doc/pixelwren/examples/kit" "$examples"
flags="-Wall -Wextra -Wpedantic -Wshadow -Werror $sanitize"

# The reference's complete example of the kit is the converter as it is shipped.
doc_example=$(sed -n '/^### A complete example/,/^### /p' "$prefix/share/doc/pixelwren/api.md" |
  sed -n '/^```cpp$/,/^```$/p' | sed '1d;$d')
[ "$doc_example" = "$(cat "$examples/pcx-to-bmp/pcx_to_bmp.cpp")" ] ||
  fail "the kit's complete example in api.md is not examples/kit/pcx-to-bmp/pcx_to_bmp.cpp"

for example in pcx-to-bmp flic-frames show-picture; do
  name=$(echo "$example" | tr - _)
  build="$scratch/cmake-$example"
  build_against "$examples/$example" "$build" "$prefix" "$flags"
  mkdir -p "$scratch/pc"
  # shellcheck disable=SC2046,SC2086
  "$PW_CXX" -std=c++20 $flags "$examples/$example/$name.cpp" -o "$scratch/pc/$name" \
    $(PKG_CONFIG_PATH="$prefix/$PW_LIBDIR/pkgconfig" pkg-config --cflags --libs pixelwren-kit) ||
    fail "$example: the pkg-config build fails"
done

/usr/bin/python3 "$here/make_fixtures.py" "$scratch"
# The pkg-config build has no search path of its own: it finds the library as a
# developer's program would, through LD_LIBRARY_PATH.
for build in cmake pc; do
  if [ "$build" = cmake ]; then
    pcx_to_bmp="$scratch/cmake-pcx-to-bmp/pcx_to_bmp"
    flic_frames="$scratch/cmake-flic-frames/flic_frames"
    show_picture="$scratch/cmake-show-picture/show_picture"
  else
    pcx_to_bmp="$scratch/pc/pcx_to_bmp"
    flic_frames="$scratch/pc/flic_frames"
    show_picture="$scratch/pc/show_picture"
  fi
  run() { LD_LIBRARY_PATH="$prefix/$PW_LIBDIR" "$@"; }

  run "$pcx_to_bmp" "$scratch/picture.pcx" "$scratch/$build-picture.bmp" ||
    fail "$build pcx_to_bmp failed"
  /usr/bin/python3 "$here/same_pixels.py" "$scratch/picture.pcx" "$scratch/$build-picture.bmp" ||
    fail "$build pcx_to_bmp wrote other colours than the PCX file's"

  said=$(run "$flic_frames" "$scratch/two.flc" "$scratch/$build-first.bmp") || fail "$build flic_frames failed"
  [ "$said" = "$scratch/two.flc: 2 frames of 13x7" ] || fail "$build flic_frames said \"$said\""
  /usr/bin/python3 "$here/same_pixels.py" "$scratch/two.flc" "$scratch/$build-first.bmp" ||
    fail "$build flic_frames wrote another picture than the first frame"

  # Failures: a file that is not a picture, no arguments.
  status=0
  run "$pcx_to_bmp" "$scratch/two.flc" "$scratch/never.bmp" 2>/dev/null || status=$?
  [ "$status" -eq 1 ] && [ ! -e "$scratch/never.bmp" ] || fail "$build pcx_to_bmp took a flic ($status)"
  status=0
  run "$flic_frames" 2>/dev/null || status=$?
  [ "$status" -eq 2 ] || fail "$build flic_frames without arguments ended with $status, not 2"

  # The window example needs a display; without one it says why and ends with 1.
  status=0
  env -u DISPLAY LD_LIBRARY_PATH="$prefix/$PW_LIBDIR" "$show_picture" "$scratch/picture.pcx" \
    2>"$scratch/why" || status=$?
  [ "$status" -eq 1 ] && grep -q "^show_picture: " "$scratch/why" ||
    fail "$build show_picture without a display ended with $status"
done
echo "$test_name: the kit's examples build both ways against the installed kit and convert exactly"
