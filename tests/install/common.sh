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
