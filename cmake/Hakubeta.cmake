# Helpers shared by the layers' CMake files.

# The core (support, render, entries, settings) holds every text as code page 932 bytes,
# the way the program stores and compares it. Sources are UTF-8; this makes the compiler
# turn every narrow string literal of a core target into CP932, so that "エラー" in a core
# source is the CP932 byte string at run time. Qt code (platform, app) keeps UTF-8 literals.
# clang knows no execution character set but UTF-8: there the target compiles copies of its
# sources whose non-ASCII characters are written as octal escapes of their CP932 bytes
# (cmake/Cp932Escape.cpp), which gives the same bytes at run time.
function(hb_cp932_literals target)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=CP932)
    return()
  endif()
  if(NOT TARGET hb_cp932_escape)
    add_executable(hb_cp932_escape ${PROJECT_SOURCE_DIR}/cmake/Cp932Escape.cpp)
  endif()
  get_target_property(sources ${target} SOURCES)
  set(escaped)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      OUTPUT_VARIABLE input)
    if(NOT input MATCHES "\\.cpp$")
      list(APPEND escaped ${input})
      continue()
    endif()
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${input})
    set(output ${CMAKE_BINARY_DIR}/cp932/${target}/${relative})
    add_custom_command(OUTPUT ${output}
      COMMAND hb_cp932_escape ${input} ${output}
      DEPENDS ${input} hb_cp932_escape
      COMMENT "CP932 literals of ${relative}")
    list(APPEND escaped ${output})
    # Quoted includes still find the headers beside the original source.
    cmake_path(GET input PARENT_PATH folder)
    target_include_directories(${target} PRIVATE ${folder})
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${escaped})
endfunction()

function(hb_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# hb_add_core_library(name SOURCES ... LIBS ...): a core layer library (never links Qt).
function(hb_add_core_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  hb_cp932_literals(${name})
  hb_warnings(${name})
endfunction()

# hb_add_gtest(name SOURCES ... LIBS ... [CP932]): one GoogleTest executable registered with CTest.
function(hb_add_gtest name)
  if(NOT HB_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "CP932;OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  if(ARG_CP932)
    hb_cp932_literals(${name})
  endif()
  hb_warnings(${name})
  # Every test file includes GoogleTest: parsed once per executable instead of once a file.
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  if(HB_SANITIZE OR HAKUBETA_FUZZ)
    # A sanitized program starts slowly: the whole executable is one test there, not a
    # process per case.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  else()
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# hb_add_qttest(name SOURCES ... LIBS ... [PRECOMPILED target]): one Qt Test executable
# registered with CTest, run on the offscreen platform; PRECOMPILED names a target whose
# precompiled headers it reuses.
function(hb_add_qttest name)
  if(NOT HB_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "PRECOMPILED" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
  hb_warnings(${name})
  if(ARG_PRECOMPILED)
    target_precompile_headers(${name} REUSE_FROM ${ARG_PRECOMPILED})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
