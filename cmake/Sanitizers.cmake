# Sanitizer and fuzzing builds, each in a build folder of its own:
#   HB_SANITIZE=ON    every target with AddressSanitizer and UndefinedBehaviorSanitizer; the
#                     first finding stops the program (scripts/test-sanitizers.sh)
#   HAKUBETA_FUZZ=ON  clang only: the same sanitizers plus libFuzzer's coverage, and the fuzz
#                     targets of fuzz/ (scripts/fuzz.sh)

option(HB_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(HAKUBETA_FUZZ "Build the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)" OFF)

set(HB_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
  -fno-omit-frame-pointer)

if(HAKUBETA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "HAKUBETA_FUZZ=ON needs clang, e.g. -DCMAKE_CXX_COMPILER=clang++-14")
  endif()
  add_compile_options(${HB_SANITIZER_FLAGS} -fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=address,undefined)
elseif(HB_SANITIZE)
  add_compile_options(${HB_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()
