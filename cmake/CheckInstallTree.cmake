# The install tree as `cmake --install` makes it: every file in place, and the desktop
# entry, AppStream metadata, MIME type and icon valid under the desktop's own tools.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<empty folder> -P CheckInstallTree.cmake
if(NOT BUILD_DIR OR NOT PREFIX)
  message(FATAL_ERROR "BUILD_DIR and PREFIX are needed")
endif()
set(id jp.hakubeta.Hakubeta)

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected
    bin/hakubeta
    bin/hakubeta-render
    share/applications/${id}.desktop
    share/icons/hicolor/scalable/apps/${id}.svg
    share/mime/packages/${id}.xml
    share/metainfo/${id}.metainfo.xml)
foreach(file IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
foreach(program hakubeta hakubeta-render)
  if(NOT IS_DIRECTORY "${PREFIX}/bin" OR IS_DIRECTORY "${PREFIX}/bin/${program}")
    message(FATAL_ERROR "bin/${program} is no program")
  endif()
  execute_process(COMMAND test -x "${PREFIX}/bin/${program}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "bin/${program} cannot be run")
  endif()
endforeach()

# Runs a checker. A checker that is not installed is named at the end, and ctest shows the
# test as skipped; scripts/deps.txt lists their packages, so a machine set up by the scripts
# has them all.
set(missing "")
function(check name)
  find_program(tool ${name} NO_CACHE)
  if(NOT tool)
    set(missing "${missing} ${name}" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND ${tool} ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out
                  ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${name} ${ARGN}:\n${out}")
  endif()
  message(STATUS "${name}: passed")
endfunction()

# The installed programs start (no display is needed to print their version).
foreach(program hakubeta hakubeta-render)
  execute_process(COMMAND "${PREFIX}/bin/${program}" --version RESULT_VARIABLE result
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0 OR NOT out MATCHES "[0-9]+\\.[0-9]+")
    message(FATAL_ERROR "bin/${program} --version: ${result}\n${out}${err}")
  endif()
endforeach()

check(desktop-file-validate "${PREFIX}/share/applications/${id}.desktop")
check(appstreamcli validate --no-net "${PREFIX}/share/metainfo/${id}.metainfo.xml")
check(xmllint --noout "${PREFIX}/share/icons/hicolor/scalable/apps/${id}.svg"
      "${PREFIX}/share/mime/packages/${id}.xml")

# The MIME database built from the installed package: .hbproj files are projects, by their
# name and by their first bytes.
check(update-mime-database "${PREFIX}/share/mime")
if(EXISTS "${PREFIX}/share/mime/globs2")
  file(READ "${PREFIX}/share/mime/globs2" globs)
  if(NOT globs MATCHES "application/x-hakubeta-project:\\*\\.hbproj")
    message(FATAL_ERROR "globs2 does not map *.hbproj:\n${globs}")
  endif()
  file(READ "${PREFIX}/share/mime/magic" magic HEX)
  string(HEX "HakubetaProject\t" wanted)
  string(TOLOWER "${wanted}" wanted)
  if(NOT magic MATCHES "${wanted}")
    message(FATAL_ERROR "the MIME magic does not hold 'HakubetaProject<TAB>'")
  endif()
endif()

# The desktop entry names the installed program, the icon and the project MIME type.
file(READ "${PREFIX}/share/applications/${id}.desktop" entry)
foreach(line "Exec=hakubeta %f" "Icon=${id}" "application/x-hakubeta-project;")
  string(FIND "${entry}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the desktop entry lacks '${line}'")
  endif()
endforeach()

# Last, so that it never hides a failure above.
if(missing)
  message(STATUS "NOT CHECKED: not installed:${missing}")
endif()
