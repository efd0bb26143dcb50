# The real build/orvikpos driven through a pseudo-terminal, read back by libvterm.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)

# The terminal emulator the tests, the benchmark and the pictures read the screen with.
add_library(orvik_emulator OBJECT
    e2e/emulator.cpp
    e2e/runtimeerror.cpp
    e2e/shownbytes.cpp
)
target_include_directories(orvik_emulator PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orvik_emulator PUBLIC orvik_text PkgConfig::VTERM)

add_executable(posix_e2e_tests
    e2e/mainscreen_e2e_test.cpp
    e2e/commands_e2e_test.cpp
    e2e/folders_e2e_test.cpp
    e2e/editor_e2e_test.cpp
    e2e/exit_e2e_test.cpp
    e2e/resize_e2e_test.cpp
    e2e/handover_e2e_test.cpp
    e2e/jobcontrol_e2e_test.cpp
    e2e/launcher.cpp
    e2e/fixture.cpp
)
target_include_directories(posix_e2e_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(posix_e2e_tests PRIVATE ORVIKPOS_BINARY="$<TARGET_FILE:orvikpos>"
    ORVIK_EXAMPLES="${CMAKE_SOURCE_DIR}/examples/posix")
target_link_libraries(posix_e2e_tests PRIVATE orvik_emulator -lutil GTest::gtest GTest::gtest_main)
add_dependencies(posix_e2e_tests orvikpos)
gtest_discover_tests(posix_e2e_tests DISCOVERY_MODE PRE_TEST)

# Graphics mode through the pseudo-terminal: libvterm for the blocks, and the
# tests playing a pixel terminal themselves, its images read back by libsixel
# and its kitty frames' PNG by libpng.
pkg_check_modules(E2E_SIXEL REQUIRED IMPORTED_TARGET libsixel)
pkg_check_modules(E2E_PNG REQUIRED IMPORTED_TARGET libpng)
add_executable(posix_graphics_e2e_tests
    e2e/screensaver_e2e_test.cpp
    e2e/pixels_e2e_test.cpp
    e2e/input_e2e_test.cpp
    e2e/keyboard_e2e_test.cpp
    e2e/screen_e2e_test.cpp
    e2e/fan.cpp
    e2e/graphicsoutput.cpp
    e2e/graphicsrun.cpp
    e2e/launcher.cpp
    e2e/fixture.cpp
)
target_include_directories(posix_graphics_e2e_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(posix_graphics_e2e_tests PRIVATE ORVIKPOS_BINARY="$<TARGET_FILE:orvikpos>")
target_link_libraries(posix_graphics_e2e_tests PRIVATE orvik_emulator PkgConfig::E2E_SIXEL PkgConfig::E2E_PNG -lutil
    GTest::gtest GTest::gtest_main)
add_dependencies(posix_graphics_e2e_tests orvikpos)
gtest_discover_tests(posix_graphics_e2e_tests DISCOVERY_MODE PRE_TEST)
