// The run of every DOS program built here, from the entry to the system:
// check that the block holds the image, the stack and the heap, clear the
// BSS, give DOS back every paragraph behind our segment (a command needs
// that memory), set up the heap, run the static constructors, start the
// program; and its exit. The memory from the start up: image, BSS, stack
// (at __stack_top), heap to the end of the block.
#include <stddef.h>
#include <stdint.h>
#include "heap.h"
#include "interrupt.h"
#include "layout.h"
#include "runtime.h"
#include "segments.h"

extern "C" char __bss_start[], __bss_end[], __stack_top[];
typedef void (*StaticConstructor)();
extern "C" StaticConstructor __init_array_start[], __init_array_end[];

uint32_t programTop = 0;

enum : uint32_t { leastHeap = 8 * 1024 };

static void shrinkMemoryBlock(uint32_t top) {
    Registers r = registersFor(0x4A00);
    r.bx = static_cast<uint16_t>(top >> 4);
    callInterrupt(0x21, r);
}

// top: the end of our memory block or of our segment, whichever comes
// first; a block too small for the program ends it before anything else.
extern "C" [[noreturn]] void dosStart(uint32_t top) {
    uint32_t stackTop = reinterpret_cast<uint32_t>(__stack_top);
    if (top < stackTop + leastHeap) {
        writeDosString("Not enough memory\r\n$");
        exitToDos(1);
    }
    for (char* at = __bss_start; at != __bss_end; ++at) *at = 0;
    programTop = top;
    shrinkMemoryBlock(top);
    startHeap(stackTop, top);
    for (StaticConstructor* constructor = __init_array_start; constructor != __init_array_end; ++constructor)
        (*constructor)();
    startProgram();
}

// Destructors of static objects are never run: the program's memory goes
// back to DOS whole at its end.
extern "C" int atexit(void (*)()) { return 0; }

void writeDosString(const char* dollarEnded) {
    Registers r = registersFor(0x0900);
    r.dx = nearAddress(dollarEnded);
    callInterrupt(0x21, r);
}

[[noreturn]] void exitToDos(uint8_t status) {
    callInterrupt(0x21, registersFor(static_cast<uint16_t>(0x4C00 | status)));
    for (;;) {
    }
}
