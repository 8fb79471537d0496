# SPDX-License-Identifier: MIT
# Shared by the install tests: the settings of the build under test, from the environment
# that tests/CMakeLists.txt gives them, a scratch folder removed at the end, and fail().
# PW_CMAKE, PW_BUILD, PW_SOURCE, PW_CXX, PW_VERSION, PW_LIBDIR (CMAKE_INSTALL_LIBDIR),
# PW_LINK_SHARED, PW_PWTOOL_PAGE (help2man made it) and PW_SANITIZE (ON or OFF), PW_DESKTOP
# (ON when the desktop is built).
set -eu
: "${PW_CMAKE:?}" "${PW_BUILD:?}" "${PW_SOURCE:?}" "${PW_CXX:?}" "${PW_VERSION:?}" "${PW_LIBDIR:?}"
test_name=$(basename "$0" .sh)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "$test_name: $*" >&2
  exit 1
}
skip() {
  echo "$test_name: skipped: $*"
  exit 77
}

# Installs the build into $1 as `cmake --install --prefix` does.
install_into() {
  "$PW_CMAKE" --install "$PW_BUILD" --prefix "$1" >/dev/null
}

# Fails when a build's commands name the source or build tree: a program of one's own must
# see the installed files only. $1 the build folder, $2 what it is, for the message.
uses_only_prefix() {
  if grep -rlF -e "$PW_SOURCE" -e "$PW_BUILD" "$1" --include=CMakeCache.txt --include='*.make' \
       --include=build.ninja --include='*.txt' >/dev/null 2>&1; then
    fail "$2 reaches into the source or build tree"
  fi
}

# Configures and builds the CMake project in $1 into $2 against the prefix $3, with the
# C and C++ flags $4 and the further cmake arguments after them.
build_against() {
  _source=$1 _build=$2 _prefix=$3 _flags=$4
  shift 4
  "$PW_CMAKE" -S "$_source" -B "$_build" -DCMAKE_PREFIX_PATH="$_prefix" \
    -DCMAKE_C_COMPILER="${PW_CC:-cc}" -DCMAKE_CXX_COMPILER="$PW_CXX" \
    -DCMAKE_C_FLAGS="$_flags" -DCMAKE_CXX_FLAGS="$_flags" -DCMAKE_EXE_LINKER_FLAGS="${sanitize:-}" "$@" \
    >"$scratch/log" 2>&1 || { cat "$scratch/log" >&2; fail "$_source: cmake cannot configure it against the prefix"; }
  "$PW_CMAKE" --build "$_build" >"$scratch/log" 2>&1 ||
    { cat "$scratch/log" >&2; fail "$_source: the CMake build fails"; }
  uses_only_prefix "$_build" "the CMake build of $_source"
}

# The libraries a program or library loads, one a line.
needed() {
  readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
}

# A library built with the sanitizers needs their runtime loaded first, so programs built
# against it are built with them too.
sanitize=""
if [ "${PW_SANITIZE:-OFF}" = ON ]; then sanitize="-fsanitize=address,undefined"; fi
