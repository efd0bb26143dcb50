# add_dos_program(NAME sources...): NAME.COM in the build folder, from the
# DOS start-up code and the given sources, all compiled as 16-bit code for
# one flat 64 KiB segment.
find_program(ORVIK_LD NAMES ld REQUIRED)
find_program(ORVIK_OBJCOPY NAMES objcopy REQUIRED)
find_program(CMAKE_SIZE NAMES size)

set(ORVIK_DOS_DIR ${CMAKE_CURRENT_LIST_DIR})
set(ORVIK_DOS_RUNTIME_SOURCES
    ${ORVIK_DOS_DIR}/crt0.S
    ${ORVIK_DOS_DIR}/interrupt.S
    ${ORVIK_DOS_DIR}/interrupt.cpp
    ${ORVIK_DOS_DIR}/runtime.cpp
    ${ORVIK_DOS_DIR}/heap.cpp
    ${ORVIK_DOS_DIR}/memory.cpp
)
set(ORVIK_DOS_FLAGS
    -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pie -nostdlib
    -fno-asynchronous-unwind-tables -fno-stack-protector -mpreferred-stack-boundary=2
    -fno-use-cxa-atexit -fno-threadsafe-statics -fno-tree-loop-distribute-patterns
    -ffunction-sections -fdata-sections -Wall -Wextra)

function(add_dos_program name)
  add_library(${name}_objects OBJECT ${ARGN})
  target_compile_features(${name}_objects PRIVATE cxx_std_17)
  set_target_properties(${name}_objects PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_options(${name}_objects PRIVATE ${ORVIK_DOS_FLAGS})
  set(elf ${CMAKE_BINARY_DIR}/${name}.elf)
  set(image ${CMAKE_BINARY_DIR}/${name}.COM)
  add_custom_command(OUTPUT ${image}
      COMMAND ${ORVIK_LD} -m elf_i386 -T ${ORVIK_DOS_DIR}/dos.ld --gc-sections --no-warn-rwx-segments
              -Map ${CMAKE_BINARY_DIR}/${name}.map -o ${elf} $<TARGET_OBJECTS:${name}_objects>
      COMMAND ${ORVIK_OBJCOPY} -O binary ${elf} ${image}
      DEPENDS $<TARGET_OBJECTS:${name}_objects> ${ORVIK_DOS_DIR}/dos.ld
      COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${image})
  add_dependencies(${name} ${name}_objects)
endfunction()
