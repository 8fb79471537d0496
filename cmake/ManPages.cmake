# SPDX-License-Identifier: MIT
# The manual pages: pwtool.1 made from `pwtool --help` by help2man, with man/pwtool.h2m
# adding what --help does not say, so that page and program never disagree; every page
# written by hand in man/ as it is. Each is installed gzipped, as Debian wants them.
find_program(HELP2MAN help2man)
find_program(GZIP gzip)
set(PW_MAN_BUILD_DIR ${CMAKE_BINARY_DIR}/man)
set(PW_MAN_PAGES "")
set(PW_PWTOOL_PAGE OFF)

# Gives in out the gzipped copy of a file made in the build folder (the file itself where
# gzip is missing).
function(pw_gzipped page out)
  if(GZIP)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${GZIP} -9 -n -k -f ${page}
      DEPENDS ${page} VERBATIM)
    set(${out} ${page}.gz PARENT_SCOPE)
  else()
    set(${out} ${page} PARENT_SCOPE)
  endif()
endfunction()

if(TARGET pwtool AND HELP2MAN)
  set(page ${PW_MAN_BUILD_DIR}/pwtool.1)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PW_MAN_BUILD_DIR}
    COMMAND ${HELP2MAN} --no-info --section 1
      --name "convert and inspect BMP, PCX and FLI/FLC files as Image File Demo does"
      --include ${CMAKE_SOURCE_DIR}/man/pwtool.h2m --output ${page} $<TARGET_FILE:pwtool>
    DEPENDS pwtool ${CMAKE_SOURCE_DIR}/man/pwtool.h2m VERBATIM)
  pw_gzipped(${page} installed)
  list(APPEND PW_MAN_PAGES ${installed})
  set(PW_PWTOOL_PAGE ON)
elseif(TARGET pwtool)
  message(STATUS "help2man is missing (Debian package help2man): pwtool.1 is not made")
endif()

file(GLOB PW_WRITTEN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.1)
foreach(source ${PW_WRITTEN_PAGES})
  get_filename_component(name ${source} NAME)
  set(page ${PW_MAN_BUILD_DIR}/${name})
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PW_MAN_BUILD_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${page}
    DEPENDS ${source} VERBATIM)
  pw_gzipped(${page} installed)
  list(APPEND PW_MAN_PAGES ${installed})
endforeach()

if(PW_MAN_PAGES)
  add_custom_target(pwmanpages ALL DEPENDS ${PW_MAN_PAGES})
  install(FILES ${PW_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
