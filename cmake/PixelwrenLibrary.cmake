# SPDX-License-Identifier: MIT
# libpixelwren-kit.so.MAJOR and libpixelwren-kit.a, both from the one compilation of the
# kit and the platform layer (the object libraries pwkit and pwplatform).

add_library(pixelwren_kit SHARED)
target_link_libraries(pixelwren_kit PRIVATE pwkit pwplatform pwcore)
set_target_properties(pixelwren_kit PROPERTIES
  OUTPUT_NAME pixelwren-kit
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR}
  EXPORT_NAME pixelwren-kit)
# A program of one's own includes <pixelwren/pixelwren.h>; this build's own code goes on
# naming the files in the source tree.
target_include_directories(pixelwren_kit INTERFACE
  $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}>
  $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/core/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
# The header defaults comparisons, a C++20 feature.
target_compile_features(pixelwren_kit INTERFACE cxx_std_20)
# Every symbol the library needs is found when it is linked, not first in a program that
# loads it (a codec library missing from the kit's link line shows here). The sanitizers'
# runtimes are left to the programs, so that build links without the check.
if(NOT PW_SANITIZE)
  target_link_options(pixelwren_kit PRIVATE -Wl,--no-undefined)
endif()

add_library(pixelwren_kit_static STATIC)
target_link_libraries(pixelwren_kit_static PUBLIC pwkit pwplatform pwcore)
set_target_properties(pixelwren_kit_static PROPERTIES OUTPUT_NAME pixelwren-kit)

# Installed programs find the library in a prefix of one's own through a search path
# relative to themselves; in a folder the loader searches anyway none is written, as
# Debian requires of its packages.
file(RELATIVE_PATH pw_libdir_from_bindir ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set(PW_PROGRAM_RPATH "$ORIGIN/${pw_libdir_from_bindir}")
if(CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES OR
   CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES)
  set(PW_PROGRAM_RPATH "")
endif()

# pwimage and pwtool: the program's objects and the library that PW_LINK_SHARED names.
function(pw_link_program target)
  if(PW_LINK_SHARED)
    target_link_libraries(${target} PRIVATE pwappobjects pixelwren_kit)
  else()
    target_link_libraries(${target} PRIVATE pwappobjects pixelwren_kit_static)
  endif()
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${PW_PROGRAM_RPATH}")
endfunction()
