# The POSIX terminal target: build/orvikpos, a native program for terminals.
find_library(ORVIK_TINFO NAMES tinfo ncurses REQUIRED)
# The kitty frames are deflated (Debian: zlib1g-dev).
find_package(ZLIB REQUIRED)

include(platform/posix/graphics/graphics.cmake)
# Compiled once: the program and the graphics tests link it.
add_library(orvik_posix_graphics STATIC ${ORVIK_POSIX_GRAPHICS_SOURCES})
target_link_libraries(orvik_posix_graphics PUBLIC orvik_text ZLIB::ZLIB)

# Decoding and presenting without a terminal: also what the platform's unit tests link.
add_library(orvik_posix_terminal OBJECT
    platform/posix/capabilities.cpp
    platform/posix/consolefont.cpp
    platform/posix/gpm.cpp
    platform/posix/inputtiming.cpp
    platform/posix/keydecoder.cpp
    platform/posix/modifiedkeys.cpp
    platform/posix/keysequences.cpp
    platform/posix/presenter.cpp
    platform/posix/colours.cpp
)
target_link_libraries(orvik_posix_terminal PUBLIC orvik_posix_graphics)

add_executable(orvikpos
    platform/posix/allocation.cpp
    platform/posix/beep.cpp
    platform/posix/clock.cpp
    platform/posix/command.cpp
    platform/posix/graphicsanswers.cpp
    platform/posix/graphicsmode.cpp
    platform/posix/idle.cpp
    platform/posix/input.cpp
    platform/posix/mousecall.cpp
    platform/posix/output.cpp
    platform/posix/pollkey.cpp
    platform/posix/probe.cpp
    platform/posix/program.cpp
    platform/posix/screen.cpp
    platform/posix/settings.cpp
    platform/posix/signals.cpp
    platform/posix/terminal.cpp
)
set_target_properties(orvikpos PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_compile_definitions(orvikpos PRIVATE ORVIK_VERSION_TEXT="${ORVIK_VERSION}")
target_link_libraries(orvikpos PRIVATE orvik_posix_terminal_program orvik_system_program
    orvik_memory_display_program orvik_posix_files_program ${ORVIK_TINFO})

# The program needs no C++ runtime library: no exceptions, no run-time type
# information, no guards around local statics (it has one thread), its own
# operator new over malloc, and libstdc++ left out of the link. The libraries
# above are what the tests link, ordinary C++ that keeps the library: the
# virtual platform ends a run by throwing through the system code, and the
# destructors on the way must run. So the program builds its own copy of
# each, from the same sources.
set(ORVIK_PROGRAM_LIBRARIES orvik_text orvik_system orvik_memory_display orvik_posix_files
    orvik_posix_graphics orvik_posix_terminal)
set(ORVIK_PROGRAM_FLAGS -fno-exceptions -fno-rtti -fno-threadsafe-statics)
foreach(library ${ORVIK_PROGRAM_LIBRARIES})
  get_target_property(kind ${library} TYPE)
  string(REPLACE "_LIBRARY" "" kind ${kind})
  get_target_property(sources ${library} SOURCES)
  add_library(${library}_program ${kind} ${sources})
  target_compile_options(${library}_program PRIVATE ${ORVIK_PROGRAM_FLAGS})
  get_target_property(definitions ${library} COMPILE_DEFINITIONS)
  if(definitions)
    target_compile_definitions(${library}_program PRIVATE ${definitions})
  endif()
  get_target_property(libraries ${library} LINK_LIBRARIES)
  if(libraries)
    list(TRANSFORM libraries REPLACE "^(orvik_.*)$" "\\1_program")
    target_link_libraries(${library}_program PUBLIC ${libraries})
  endif()
  if(NOT ORVIK_TESTS)
    set_target_properties(${library} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endforeach()
target_compile_options(orvikpos PRIVATE ${ORVIK_PROGRAM_FLAGS})
# The sanitizers' run-time libraries need the C++ library.
if(NOT ORVIK_SANITIZE)
  target_link_options(orvikpos PRIVATE -nodefaultlibs)
  target_link_libraries(orvikpos PRIVATE -lc -lgcc)
endif()
