# The Linux text console: the font map and gpm records as units, and the
# launcher on a real console, Debian's kernel in QEMU, all cases in one
# boot (skipped where a package is missing, failed instead under CI=true).
add_executable(console_unit_tests
    console/consolefont_test.cpp
    console/gpm_test.cpp
)
target_include_directories(console_unit_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(console_unit_tests PRIVATE FONT_MAPS="${CMAKE_CURRENT_LIST_DIR}/fontmaps")
target_link_libraries(console_unit_tests PRIVATE orvik_emulator orvik_posix_terminal ${ORVIK_TINFO} GTest::gtest GTest::gtest_main)
gtest_discover_tests(console_unit_tests DISCOVERY_MODE PRE_TEST)

add_executable(console_e2e_tests
    console/console_e2e_test.cpp
    console/guest.cpp
    e2e/fixture.cpp
    e2e/launcher.cpp
)
target_include_directories(console_e2e_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
target_compile_definitions(console_e2e_tests PRIVATE ORVIKPOS_BINARY="$<TARGET_FILE:orvikpos>"
    CONSOLE_SCRIPTS="${CMAKE_CURRENT_LIST_DIR}" CONSOLE_BUILD="${CMAKE_BINARY_DIR}/console")
target_link_libraries(console_e2e_tests PRIVATE orvik_emulator -lutil GTest::gtest GTest::gtest_main)
add_dependencies(console_e2e_tests orvikpos)
add_test(NAME console_e2e COMMAND console_e2e_tests)
set_tests_properties(console_e2e PROPERTIES LABELS console TIMEOUT 300
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
