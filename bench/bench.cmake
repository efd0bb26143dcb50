# Benchmarks: built with the project, run by `make bench`, never by ctest.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_VTERM REQUIRED IMPORTED_TARGET vterm)
add_executable(launcher_bench EXCLUDE_FROM_ALL
    bench/launcherbench.cpp tests/e2e/emulator.cpp platform/common/codepage.cpp platform/common/text.cpp
    tests/e2e/outofmemory.cpp)
target_include_directories(launcher_bench PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(launcher_bench PRIVATE ORVIKPOS_BINARY="$<TARGET_FILE:orvikpos>")
target_link_libraries(launcher_bench PRIVATE PkgConfig::BENCH_VTERM -lutil)
add_dependencies(launcher_bench orvikpos)

# The README's pictures, made from the real launcher (docs/pictures/make-pictures).
add_executable(pictures_capture EXCLUDE_FROM_ALL
    docs/pictures/capture.cpp tests/e2e/launcher.cpp tests/e2e/emulator.cpp platform/common/codepage.cpp
    platform/common/text.cpp tests/e2e/outofmemory.cpp)
target_include_directories(pictures_capture PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(pictures_capture PRIVATE ORVIKPOS_BINARY="$<TARGET_FILE:orvikpos>")
target_link_libraries(pictures_capture PRIVATE PkgConfig::BENCH_VTERM -lutil)
add_dependencies(pictures_capture orvikpos)
