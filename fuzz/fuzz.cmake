# Fuzzing: the libFuzzer targets, built with clang and instrumented together
# with the whole program (scripts/fuzz.sh), and the replay of the kept inputs,
# built with any compiler as ordinary tests.
option(VAROD_FUZZ "Build the libFuzzer targets (clang, with ASan and UBSan)" OFF)
if(VAROD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VAROD_FUZZ needs clang (CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
add_subdirectory(fuzz)
