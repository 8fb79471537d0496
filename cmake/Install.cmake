# What `cmake --install` puts in place beside the programs: the library, its headers,
# its pkg-config file and CMake package, the documentation and the examples.
include(CMakePackageConfigHelpers)

set(PW_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Pixelwren)
set(PW_HEADER_DIR ${CMAKE_INSTALL_INCLUDEDIR}/pixelwren)

# A shared library is read, never run: installed without execute bits.
install(TARGETS pixelwren_kit EXPORT PixelwrenTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(TARGETS pixelwren_kit_static ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT PixelwrenTargets NAMESPACE Pixelwren:: DESTINATION ${PW_CMAKE_PACKAGE_DIR})

# The public header keeps its place beside the platform headers it includes
# ("platform/winapi.h"), so that <pixelwren/pixelwren.h> finds them as in the source tree.
configure_file(cmake/version.h.in ${CMAKE_BINARY_DIR}/include/pixelwren/version.h @ONLY)
install(FILES kit/core/pixelwren.h platform/screen.h ${CMAKE_BINARY_DIR}/include/pixelwren/version.h
  DESTINATION ${PW_HEADER_DIR})
install(FILES platform/winapi.h platform/wing.h DESTINATION ${PW_HEADER_DIR}/platform)

configure_package_config_file(cmake/PixelwrenConfig.cmake.in
  ${CMAKE_BINARY_DIR}/PixelwrenConfig.cmake INSTALL_DESTINATION ${PW_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/PixelwrenConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/PixelwrenConfig.cmake ${CMAKE_BINARY_DIR}/PixelwrenConfigVersion.cmake
  DESTINATION ${PW_CMAKE_PACKAGE_DIR})

# The .pc file names its folders from its own place, so that the tree works wherever
# `cmake --install --prefix` or a package puts it.
file(RELATIVE_PATH PW_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" PW_PC_TO_PREFIX "${PW_PC_TO_PREFIX}")
file(RELATIVE_PATH PW_PC_LIBDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH PW_PC_INCLUDEDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
# What a static link needs besides the library: the desktop backend's libraries.
set(PW_PC_LIBS_PRIVATE "${PW_DESKTOP_LDFLAGS} -lstdc++")
configure_file(cmake/pixelwren.pc.in ${CMAKE_BINARY_DIR}/pixelwren.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/pixelwren.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES docs/api.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Only the examples' sources, not a build a developer made beside them.
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
  FILES_MATCHING PATTERN "*.cpp" PATTERN "CMakeLists.txt")
