# The Debian package as `cpack -G DEB` makes it: its control file names what the program
# needs and recommends at run time.
#   cmake -DBUILD_DIR=<build> -DOUT=<empty folder> -P CheckDebianPackage.cmake
if(NOT BUILD_DIR OR NOT OUT)
  message(FATAL_ERROR "BUILD_DIR and OUT are needed")
endif()
find_program(dpkg_deb dpkg-deb NO_CACHE)
find_program(dpkg_shlibdeps dpkg-shlibdeps NO_CACHE)
if(NOT dpkg_deb OR NOT dpkg_shlibdeps)
  message(STATUS "NOT CHECKED: dpkg-deb or dpkg-shlibdeps is missing")
  return()
endif()

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${CMAKE_CPACK_COMMAND}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake"
                        -B "${OUT}"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(GLOB debs "${OUT}/*.deb")
if(NOT result EQUAL 0 OR NOT debs)
  message(FATAL_ERROR "cpack -G DEB failed: ${result}\n${out}")
endif()
list(GET debs 0 deb)

# One field of the control file, folded onto one line.
function(field name variable)
  execute_process(COMMAND "${dpkg_deb}" -f "${deb}" ${name} RESULT_VARIABLE result
                  OUTPUT_VARIABLE value ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -f ${name}: ${err}")
  endif()
  string(REGEX REPLACE "[\r\n]+ *" " " value "${value}")
  string(STRIP "${value}" value)
  set(${variable} "${value}" PARENT_SCOPE)
endfunction()

# Each wanted relation must stand as one item of the comma-separated field, alternatives
# and all.
function(expect_relation name relation)
  field(${name} value)
  string(REPLACE "," ";" items "${value}")
  foreach(item IN LISTS items)
    string(STRIP "${item}" item)
    if(item STREQUAL relation)
      message(STATUS "${name}: ${relation}")
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${name} lacks \"${relation}\": ${value}")
endfunction()

# What Qt, the fonts and the desktop need.
expect_relation(Depends "qt6-translations-l10n")
expect_relation(Depends "fonts-ipafont-gothic")
expect_relation(Recommends "shared-mime-info")
# Japanese typing: fcitx5 reaches a Qt 6 program only through its Qt 6 front end; IBus through
# the plugin Qt carries.
expect_relation(Recommends "fcitx5-frontend-qt6 | ibus")
