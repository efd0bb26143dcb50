# Compiles every shared source with the DOS flags: no standard library, no
# exceptions, 16-bit code.
include(${SOURCE_DIR}/sources.cmake)
foreach(source IN LISTS ORVIK_SYSTEM_SOURCES)
  execute_process(
    COMMAND g++ -std=c++17 -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti
            -fno-pie -nostdlib -fsyntax-only -Wall -Wextra -Werror
            -DORVIK_CONTACT_EMAIL="x" -DORVIK_CONTACT_WEB="x" ${SOURCE_DIR}/${source}
    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(failed)
    message(SEND_ERROR "${source} leaves the freestanding dialect:\n${out}")
  endif()
endforeach()
