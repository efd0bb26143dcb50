# The DOS scenarios: ORVIKPOS.COM and the helper programs built by the DOS
# project, run in headless DOSBox, their screens and files checked here.
find_program(ORVIK_DOSBOX dosbox)
if(NOT ORVIK_DOSBOX)
  # Shown as skipped; under CI=true the run fails instead.
  message(STATUS "DOSBox not found: the DOS scenarios are skipped")
  add_test(NAME dos.DOSBoxIsThere
      COMMAND sh -c "echo 'DOSBox not found: the DOS scenarios cannot run'; [ \"$CI\" = true ] && exit 1; exit 77")
  set_tests_properties(dos.DOSBoxIsThere PROPERTIES SKIP_RETURN_CODE 77 LABELS dos)
  return()
endif()

set(ORVIK_DOS_BUILD ${CMAKE_BINARY_DIR}/dos)
add_custom_target(orvik_dos_programs ALL
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR}/platform/dos -B ${ORVIK_DOS_BUILD} -DORVIK_DOS_HELPERS=ON
            -DORVIK_CONTACT_EMAIL=${ORVIK_CONTACT_EMAIL} -DORVIK_CONTACT_WEB=${ORVIK_CONTACT_WEB}
    # Not the outer make's jobserver, which it cannot reach: the jobs of
    # CMAKE_BUILD_PARALLEL_LEVEL (the Makefile's JOBS).
    COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS ${CMAKE_COMMAND} --build ${ORVIK_DOS_BUILD}
    COMMENT "ORVIKPOS.COM and the DOS test helpers"
    VERBATIM)

file(GLOB ORVIK_DOS_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(dos_scenarios ${ORVIK_DOS_TESTS})
add_dependencies(dos_scenarios orvik_dos_programs)
target_include_directories(dos_scenarios PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/unit)
target_compile_definitions(dos_scenarios PRIVATE
    ORVIK_DOSBOX="${ORVIK_DOSBOX}" ORVIK_DOS_PROGRAMS="${ORVIK_DOS_BUILD}"
    ORVIK_DOS_RUNS="${CMAKE_CURRENT_BINARY_DIR}/dos-runs" ORVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ORVIK_CONTACT_EMAIL="${ORVIK_CONTACT_EMAIL}" ORVIK_CONTACT_WEB="${ORVIK_CONTACT_WEB}")
target_link_libraries(dos_scenarios PRIVATE orvik_system orvik_memory_display orvik_posix_files orvik_virtual
    GTest::gtest GTest::gtest_main)
gtest_discover_tests(dos_scenarios DISCOVERY_MODE PRE_TEST TEST_PREFIX "dos."
    PROPERTIES TIMEOUT 240 LABELS dos)
