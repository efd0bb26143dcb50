# Fuzz targets over the system's input readers, and the replay of their
# corpus as ordinary tests (any compiler). tests/fuzz/corpus/NAME holds the
# seeds of target NAME, tests/fuzz/NAME.dict its dictionary.
set(ORVIK_FUZZ ${CMAKE_SOURCE_DIR}/tests/fuzz)

include(CheckCXXSourceCompiles)
set(ORVIK_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer)
  set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer)
  check_cxx_source_compiles(
      "extern \"C\" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }"
      ORVIK_HAVE_LIBFUZZER)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
endif()

# A fuzz target NAME: the checks in CHECK plus the code under test.
function(orvik_fuzz_target name check)
  add_executable(${name}_replay ${ORVIK_FUZZ}/${check} ${ORVIK_FUZZ}/replay.cpp ${ARGN})
  target_include_directories(${name}_replay PRIVATE ${CMAKE_SOURCE_DIR})
  add_test(NAME ${name}_corpus_replay COMMAND ${name}_replay ${ORVIK_FUZZ}/corpus/${name})
  if(ORVIK_HAVE_LIBFUZZER)
    add_executable(fuzz_${name} ${ORVIK_FUZZ}/${check} ${ARGN})
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_options(fuzz_${name} PRIVATE ${ORVIK_FUZZ_FLAGS})
    target_link_options(fuzz_${name} PRIVATE ${ORVIK_FUZZ_FLAGS})
  endif()
endfunction()

orvik_fuzz_target(items itemcheck.cpp
    ${CMAKE_SOURCE_DIR}/storage/items.cpp ${CMAKE_SOURCE_DIR}/platform/common/text.cpp)

if(EXISTS ${CMAKE_SOURCE_DIR}/platform/posix/keydecoder.cpp)
  orvik_fuzz_target(keys keycheck.cpp
      ${CMAKE_SOURCE_DIR}/platform/posix/keydecoder.cpp ${CMAKE_SOURCE_DIR}/platform/posix/modifiedkeys.cpp
      ${CMAKE_SOURCE_DIR}/platform/posix/inputtiming.cpp ${CMAKE_SOURCE_DIR}/platform/memory/codepage.cpp
      ${CMAKE_SOURCE_DIR}/platform/common/text.cpp)
endif()
