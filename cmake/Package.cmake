# SPDX-License-Identifier: MIT
# The Debian package: `cpack -G DEB` in a build folder, or scripts/package for the one
# that is shipped (prefix /usr, Release, Debian's build flags, checked by lintian).
# Its dependencies come from dpkg-shlibdeps, so the FLTK runtime is the one linked.

# Debian's package folder holds the copyright and, for a package of its own upstream, a
# changelog in Debian's format, gzipped.
install(FILES cmake/deb/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/deb/changelog
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/deb
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/cmake/deb/changelog ${CMAKE_BINARY_DIR}/deb/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/deb/changelog VERBATIM)
pw_gzipped(${CMAKE_BINARY_DIR}/deb/changelog changelog)
add_custom_target(pwchangelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(PW_PACKAGE_MAINTAINER "Pixelwren developers <pixelwren@example.org>" CACHE STRING
  "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pixelwren)
set(CPACK_PACKAGE_VENDOR "Pixelwren developers")
set(CPACK_PACKAGE_CONTACT "${PW_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "image file library, 8-bit graphics kit and the Image File Demo viewer")
# Lines of at most 80 characters, as Debian wants the long description.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Pixelwren reads and writes BMP, PCX, PNG, GIF and FLI/FLC files. It comes as"
  "two libraries:"
  " - libpixelwren, the core: a C library with no global state, whose objects"
  "   the caller owns and which any number of threads may use at once;"
  " - libpixelwren-kit, an 8-bit graphics kit in C++ that draws pictures into"
  "   off-screen buffers with a 256-entry palette and reaches the screen"
  "   through a small Windows-style platform layer: real windows on the X"
  "   display, or a headless screen for programs that only convert files."
  ""
  "This package holds both libraries, shared and static, with their headers,"
  "pkg-config files, CMake packages and examples, the viewer pwimage (Image"
  "File Demo) and the command-line tool pwtool.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The package's own library: a shlibs file for packages built against it, and the
# ldconfig trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# Debian refreshes the loader's cache by this trigger; CPack's own postinst and postrm
# call ldconfig as well, which does no harm.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/cmake/deb/triggers)
set(CPACK_STRIP_FILES ON)
include(CPack)
