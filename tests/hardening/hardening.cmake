# Fault-injection and hostile-input tests: the system on the virtual
# platform with real files, and the real build/orvikpos in a pseudo-terminal.
set(ORVIK_HARDENING ${CMAKE_CURRENT_SOURCE_DIR}/hardening)

add_executable(hardening_virtual_tests
    ${ORVIK_HARDENING}/hostilefiles_test.cpp
    ${ORVIK_HARDENING}/hostilenames_test.cpp
    ${ORVIK_HARDENING}/savefaults_slot_test.cpp
    ${ORVIK_HARDENING}/memory.cpp
)
target_include_directories(hardening_virtual_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/unit)
target_link_libraries(hardening_virtual_tests PRIVATE orvik_system orvik_memory_display orvik_posix_files
    orvik_virtual GTest::gtest GTest::gtest_main)
gtest_discover_tests(hardening_virtual_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 120)

if(TARGET orvikpos AND TARGET orvik_emulator)
  set(E2E ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
  add_executable(hardening_terminal_tests
      ${ORVIK_HARDENING}/savefaults_test.cpp
      ${ORVIK_HARDENING}/abandonedsaves_test.cpp
      ${ORVIK_HARDENING}/savesignals_test.cpp
      ${ORVIK_HARDENING}/kills_test.cpp
      ${ORVIK_HARDENING}/terminalgone_test.cpp
      ${ORVIK_HARDENING}/hostileinput_test.cpp
      ${ORVIK_HARDENING}/commandfaults_test.cpp
      ${ORVIK_HARDENING}/outofmemory_test.cpp
      ${ORVIK_HARDENING}/spawn.cpp
      ${ORVIK_HARDENING}/memory.cpp
      ${E2E}/launcher.cpp
      ${E2E}/fixture.cpp
  )
  target_include_directories(hardening_terminal_tests PRIVATE ${CMAKE_SOURCE_DIR} ${E2E} ${ORVIK_HARDENING})
  # Preloaded into the launcher where a test needs large allocations to fail.
  add_library(orvik_memory_failure MODULE ${ORVIK_HARDENING}/memoryfailure.cpp)
  # Preloaded where a test needs a terminal on a slow line.
  add_library(orvik_slow_drain MODULE ${ORVIK_HARDENING}/slowdrain.cpp)
  target_link_libraries(orvik_slow_drain PRIVATE ${CMAKE_DL_LIBS})
  target_compile_definitions(hardening_terminal_tests PRIVATE ORVIKPOS_BINARY="$<TARGET_FILE:orvikpos>"
      ORVIK_MEMORY_FAILURE_LIBRARY="$<TARGET_FILE:orvik_memory_failure>"
      ORVIK_SLOW_DRAIN_LIBRARY="$<TARGET_FILE:orvik_slow_drain>")
  target_link_libraries(hardening_terminal_tests PRIVATE orvik_emulator -lutil
      GTest::gtest GTest::gtest_main)
  add_dependencies(hardening_terminal_tests orvikpos orvik_memory_failure orvik_slow_drain)
  gtest_discover_tests(hardening_terminal_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 300)
endif()
