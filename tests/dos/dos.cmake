# The DOS scenarios: ORVIKPOS.COM and the helper programs built by the DOS
# project, run headless in DOSBox and in DOSBox-X (under Node.js, from the
# npm package that scripts/install-dependencies puts into dosbox-x/), their
# screens and files checked here. The same scenarios, the DOS differing only
# in how it is started: one test program for each.
find_program(ORVIK_DOSBOX dosbox)
find_program(ORVIK_NODE node)
set(ORVIK_DOSBOX_X_DIR ${CMAKE_CURRENT_LIST_DIR}/dosbox-x)
set(ORVIK_DOSBOX_X FALSE)
if(ORVIK_NODE AND EXISTS ${ORVIK_DOSBOX_X_DIR}/node_modules/emulators/package.json)
  set(ORVIK_DOSBOX_X TRUE)
endif()

# Shown as skipped; under CI=true the run fails instead.
function(orvik_dos_missing name reason)
  message(STATUS "${reason}")
  add_test(NAME ${name} COMMAND sh -c "echo '${reason}'; [ \"$CI\" = true ] && exit 1; exit 77")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 LABELS dos)
endfunction()
if(NOT ORVIK_DOSBOX)
  orvik_dos_missing(dos.DOSBoxIsThere "DOSBox not found: the DOS scenarios cannot run")
endif()
if(NOT ORVIK_DOSBOX_X)
  orvik_dos_missing(dosx.DOSBoxXIsThere
      "Node.js or the emulators package (scripts/install-dependencies) not found: the DOSBox-X scenarios cannot run")
endif()
if(NOT ORVIK_DOSBOX AND NOT ORVIK_DOSBOX_X)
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

# add_dos_scenarios(NAME PREFIX FILTER sources...): one test program, its
# tests named PREFIX.Suite.Test, those FILTER (a gtest filter) selects.
function(add_dos_scenarios name prefix filter)
  add_executable(${name} ${ARGN} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/dosbox.cpp
      ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/fixture.cpp)
  add_dependencies(${name} orvik_dos_programs)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}
      ${CMAKE_CURRENT_SOURCE_DIR}/unit ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  target_compile_definitions(${name} PRIVATE
      ORVIK_DOS_PROGRAMS="${ORVIK_DOS_BUILD}" ORVIK_DOS_RUNS="${CMAKE_CURRENT_BINARY_DIR}/${prefix}-runs"
      ORVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      ORVIK_CONTACT_EMAIL="${ORVIK_CONTACT_EMAIL}" ORVIK_CONTACT_WEB="${ORVIK_CONTACT_WEB}")
  target_link_libraries(${name} PRIVATE orvik_system orvik_memory_display orvik_posix_files orvik_virtual
      GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${prefix}." TEST_FILTER "${filter}"
      PROPERTIES TIMEOUT 240 LABELS dos)
endfunction()

file(GLOB ORVIK_DOS_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
if(ORVIK_DOSBOX)
  add_dos_scenarios(dos_scenarios dos "*" ${ORVIK_DOS_TESTS} ${CMAKE_CURRENT_LIST_DIR}/rundosbox.cpp)
  target_compile_definitions(dos_scenarios PRIVATE ORVIK_DOSBOX="${ORVIK_DOSBOX}")
endif()

if(ORVIK_DOSBOX_X)
  file(GLOB ORVIK_DOSBOX_X_TESTS CONFIGURE_DEPENDS ${ORVIK_DOSBOX_X_DIR}/*_test.cpp)
  # Left out, for what DOSBox-X's own shell does differently (docs/reliability.md):
  # it writes a command's output in 7 on 0 and a blank line after a batch
  # file, starts with its banner filling the screen, and starts itself
  # without COMSPEC; and its prompt takes typed lines its own way. DosBreak
  # raises breaks through SPY where DOSBox would not find them: DOSBox-X
  # finds them itself.
  add_dos_scenarios(dosx_scenarios dosx
      "-DosBreak.*:DosLauncher.StartUpWritesItsMessagesFromTheCursorDosLeftAndFindsTheMouse:DosLauncher.ACommandsOutputIsClearedByTheRedrawWhenItReturns:DosLauncher.AnEmptyCommandStartsTheInterpreterForTheUser:DosLauncher.TheInterpreterIsComspecOrElseCommandComInTheRoot"
      ${ORVIK_DOS_TESTS} ${ORVIK_DOSBOX_X_TESTS}
      ${ORVIK_DOSBOX_X_DIR}/rundosboxx.cpp)
  target_compile_definitions(dosx_scenarios PRIVATE ORVIK_NODE="${ORVIK_NODE}"
      ORVIK_DOSBOX_X_RUNNER="${ORVIK_DOSBOX_X_DIR}/run.js")
endif()
