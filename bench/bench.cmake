# Benchmarks: built with the project, run by `make bench`, never by ctest.
# The anchor: the main screen drawn by a plain ncurses program, for
# comparison; the wide-character ncurses draws its box lines in UTF-8.
find_library(ORVIK_NCURSESW NAMES ncursesw REQUIRED)
add_executable(anchor_bench EXCLUDE_FROM_ALL bench/anchor.cpp)
target_link_libraries(anchor_bench PRIVATE ${ORVIK_NCURSESW})

add_executable(launcher_bench EXCLUDE_FROM_ALL
    bench/launcherbench.cpp)
target_include_directories(launcher_bench PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(launcher_bench PRIVATE ORVIKPOS_BINARY="$<TARGET_FILE:orvikpos>"
    ANCHOR_BINARY="$<TARGET_FILE:anchor_bench>")
target_link_libraries(launcher_bench PRIVATE orvik_emulator orvik_posix_graphics -lutil)
add_dependencies(launcher_bench orvikpos anchor_bench)

# The README's pictures, made from the real launcher (docs/pictures/make-pictures).
add_executable(pictures_capture EXCLUDE_FROM_ALL
    docs/pictures/capture.cpp tests/e2e/launcher.cpp)
target_include_directories(pictures_capture PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(pictures_capture PRIVATE ORVIKPOS_BINARY="$<TARGET_FILE:orvikpos>")
target_link_libraries(pictures_capture PRIVATE orvik_emulator -lutil)
add_dependencies(pictures_capture orvikpos)

# What the benchmarks' binaries were built from (bench/stamp): always run,
# after the binaries are brought up to date, so that bench/run can refuse a
# binary that the work tree did not make.
add_custom_target(bench_stamp
    COMMAND ${CMAKE_SOURCE_DIR}/bench/stamp write ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/bench-stamp
        $<TARGET_FILE:orvikpos> $<TARGET_FILE:launcher_bench> $<TARGET_FILE:anchor_bench>
    VERBATIM)
add_dependencies(bench_stamp orvikpos launcher_bench anchor_bench)
