# SPDX-License-Identifier: MIT
# What `cmake --install` puts in place beside the programs: the two libraries, each with
# its headers, pkg-config file and CMake package, the documentation and the examples.
#   the core: libpixelwren, <pixelwren/*.h>, pixelwren.pc, find_package(Pixelwren)
#   the kit:  libpixelwren-kit, <pixelwren-kit/*.h>, pixelwren-kit.pc, find_package(PixelwrenKit)
include(CMakePackageConfigHelpers)

set(PW_CORE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Pixelwren)
set(PW_KIT_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/PixelwrenKit)
set(PW_KIT_HEADER_DIR ${CMAKE_INSTALL_INCLUDEDIR}/pixelwren-kit)
# A shared library is read, never run: installed without execute bits.
set(PW_LIBRARY_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# --- the core ------------------------------------------------------------------------
install(TARGETS pixelwren EXPORT PixelwrenTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} PERMISSIONS ${PW_LIBRARY_PERMISSIONS})
# The archive is not exported: its objects come from the object library pwcore, which
# an export would have to name. PixelwrenConfig.cmake declares it with its link line.
install(TARGETS pixelwren_static ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT PixelwrenTargets NAMESPACE Pixelwren:: DESTINATION ${PW_CORE_PACKAGE_DIR})
install(DIRECTORY core/include/pixelwren/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pixelwren
  FILES_MATCHING PATTERN "*.h")

configure_package_config_file(cmake/PixelwrenConfig.cmake.in
  ${CMAKE_BINARY_DIR}/PixelwrenConfig.cmake INSTALL_DESTINATION ${PW_CORE_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/PixelwrenConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/PixelwrenConfig.cmake ${CMAKE_BINARY_DIR}/PixelwrenConfigVersion.cmake
  DESTINATION ${PW_CORE_PACKAGE_DIR})

# --- the kit -------------------------------------------------------------------------
install(TARGETS pixelwren_kit EXPORT PixelwrenKitTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} PERMISSIONS ${PW_LIBRARY_PERMISSIONS})
install(TARGETS pixelwren_kit_static ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT PixelwrenKitTargets NAMESPACE PixelwrenKit:: DESTINATION ${PW_KIT_PACKAGE_DIR})

# The kit's header keeps its place beside the platform headers it includes
# ("platform/winapi.h"), so that <pixelwren-kit/pixelwren.h> finds them as in the source tree.
configure_file(cmake/version.h.in ${CMAKE_BINARY_DIR}/include/pixelwren-kit/version.h @ONLY)
install(FILES kit/core/pixelwren.h platform/screen.h ${CMAKE_BINARY_DIR}/include/pixelwren-kit/version.h
  DESTINATION ${PW_KIT_HEADER_DIR})
install(FILES platform/winapi.h platform/wing.h DESTINATION ${PW_KIT_HEADER_DIR}/platform)

configure_package_config_file(cmake/PixelwrenKitConfig.cmake.in
  ${CMAKE_BINARY_DIR}/PixelwrenKitConfig.cmake INSTALL_DESTINATION ${PW_KIT_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/PixelwrenKitConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/PixelwrenKitConfig.cmake ${CMAKE_BINARY_DIR}/PixelwrenKitConfigVersion.cmake
  DESTINATION ${PW_KIT_PACKAGE_DIR})

# --- pkg-config ----------------------------------------------------------------------
# The .pc files name their folders from their own place, so that the tree works wherever
# `cmake --install --prefix` or a package puts it.
file(RELATIVE_PATH PW_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" PW_PC_TO_PREFIX "${PW_PC_TO_PREFIX}")
file(RELATIVE_PATH PW_PC_LIBDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH PW_PC_INCLUDEDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
# What a static link needs besides the archive. giflib itself ships no .pc file; Debian's
# package adds one (libgif.pc), which is named where this system has it, -lgif elsewhere.
set(PW_PC_REQUIRES_PRIVATE "libpng zlib libdeflate")
set(PW_PC_GIF "-lgif")
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(PW_GIF_PC QUIET libgif)
  if(PW_GIF_PC_FOUND)
    set(PW_PC_REQUIRES_PRIVATE "libpng zlib libdeflate libgif")
    set(PW_PC_GIF "")
  endif()
endif()
# The core's code is C++ inside, whatever the program's language: its runtime comes too.
string(STRIP "${PW_PC_GIF} -lstdc++ -lm -pthread" PW_PC_LIBS_PRIVATE)
# The kit's archive holds the desktop backend where it was built, and the core's objects.
string(STRIP "${PW_DESKTOP_LDFLAGS} ${PW_PC_LIBS_PRIVATE}" PW_PC_KIT_LIBS_PRIVATE)
configure_file(cmake/pixelwren.pc.in ${CMAKE_BINARY_DIR}/pixelwren.pc @ONLY)
configure_file(cmake/pixelwren-kit.pc.in ${CMAKE_BINARY_DIR}/pixelwren-kit.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/pixelwren.pc ${CMAKE_BINARY_DIR}/pixelwren-kit.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# --- documentation and examples ------------------------------------------------------
install(FILES docs/api.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Only the examples' sources, not a build a developer made beside them.
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
  FILES_MATCHING PATTERN "*.c" PATTERN "*.cpp" PATTERN "CMakeLists.txt")
