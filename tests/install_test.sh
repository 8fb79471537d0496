#!/bin/sh
# `cmake --install` puts pwimage and its desktop entry under the prefix, and the entry
# starts the program that was installed. Arguments: the cmake program, the build folder.
set -eu
cmake_program="$1"
build="$2"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "install test: $*" >&2
  exit 1
}

"$cmake_program" --install "$build" --prefix "$prefix" >/dev/null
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
env -u DISPLAY "$prefix/bin/$program" >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "the installed program ended with $status without a display"
echo "install test: pwimage and its desktop entry are installed"
