# The terminal's graphics presenters as units, on frames the real screensaver
# draws through the virtual platform; sixel output is read back by libsixel,
# kitty's PNG by libpng.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SIXEL REQUIRED IMPORTED_TARGET libsixel)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)

add_executable(graphics_tests
    ${CMAKE_CURRENT_LIST_DIR}/frames.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sixelstream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lines_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sixel_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kitty_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/blocks_test.cpp
)
target_include_directories(graphics_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(graphics_tests PRIVATE orvik_system orvik_memory_display orvik_posix_files orvik_virtual
    orvik_posix_graphics PkgConfig::SIXEL PkgConfig::PNG GTest::gtest GTest::gtest_main)
gtest_discover_tests(graphics_tests DISCOVERY_MODE PRE_TEST)

# The block presenter again as targets without SSE2 build it: the pixel
# compares and the majorities a word at a time.
add_library(orvik_portable_blocks OBJECT ${CMAKE_SOURCE_DIR}/platform/posix/graphics/blocks.cpp)
target_compile_options(orvik_portable_blocks PRIVATE -U__SSE2__)
add_executable(graphics_portable_tests
    ${CMAKE_CURRENT_LIST_DIR}/frames.cpp
    ${CMAKE_CURRENT_LIST_DIR}/blocks_test.cpp
)
target_include_directories(graphics_portable_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(graphics_portable_tests PRIVATE orvik_system orvik_memory_display orvik_posix_files
    orvik_virtual orvik_portable_blocks GTest::gtest GTest::gtest_main)
gtest_discover_tests(graphics_portable_tests DISCOVERY_MODE PRE_TEST TEST_PREFIX portable.)
