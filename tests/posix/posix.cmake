# The POSIX platform's pieces as units, without a terminal: the key decoder,
# the probe answers it reads, the capabilities read from terminfo, the
# presenter read back by libvterm.
add_executable(posix_platform_tests
    posix/keydecoder_test.cpp
    posix/capabilities_test.cpp
    posix/presenter_test.cpp
    posix/replies_test.cpp
)
target_include_directories(posix_platform_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(posix_platform_tests PRIVATE orvik_emulator orvik_posix_terminal ${ORVIK_TINFO}
    GTest::gtest GTest::gtest_main)
gtest_discover_tests(posix_platform_tests DISCOVERY_MODE PRE_TEST)
