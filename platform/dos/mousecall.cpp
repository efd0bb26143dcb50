// The far call into the 57-byte mouse routine, which expects its four
// near pointers on the stack (the one to ax deepest) and removes them
// itself with its far return. Where no driver has ever set the mouse
// interrupt's vector, the routine's INT 33h would jump to address 0: the
// call then leaves the four values as they are, as a missing driver does.
#include "../mouse.h"
#include "../platform.h"
#include "pointer.h"
#include "segments.h"

// Named by symbol so that the pushes in the call cannot move them.
static uint16_t routineEntry[2];  // offset, segment
static uint16_t routineArguments[4];

enum : uint16_t { interruptTable = 0, mouseVector = 0x33 * 4 };
enum : int16_t { statusFunction = 3, positionFunction = 4, softwareResetFunction = 0x21 };

static bool mouseVectorSet() {
    loadFs(interruptTable);
    return farWord(mouseVector) != 0 || farWord(mouseVector + 2) != 0;
}

void mouseCall(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) {
    if (!mouseThunkBuilt || !mouseVectorSet()) return;
    int16_t function = ax, cxIn = cx, dxIn = dx;
    if (pointerCallAbsorbed(function)) return;
    routineEntry[0] = nearAddress(mouseThunk);
    routineEntry[1] = programSegment();
    routineArguments[0] = nearAddress(&ax);
    routineArguments[1] = nearAddress(&bx);
    routineArguments[2] = nearAddress(&cx);
    routineArguments[3] = nearAddress(&dx);
    asm volatile(
        "pushw %1\n\t"
        "pushw %2\n\t"
        "pushw %3\n\t"
        "pushw %4\n\t"
        "lcallw *%0"
        :
        : "m"(routineEntry), "m"(routineArguments[0]), "m"(routineArguments[1]), "m"(routineArguments[2]),
          "m"(routineArguments[3])
        : "eax", "ebx", "ecx", "edx", "memory", "cc");
    notePointerCall(function, cxIn, dxIn);
}

// The driver's visibility count cannot be read, and a cell it saved under
// a pointer a command left shown would be put back over the next screen.
// The software reset leaves the mouse itself alone, which a full reset
// may take a second to probe; a driver without it gets the full one.
void resetPointer() {
    int16_t ax = statusFunction, bx = 0, cx = 0, dx = 0;
    mouseCall(ax, bx, cx, dx);
    int16_t x = cx, y = dx;
    ax = softwareResetFunction;
    mouseCall(ax, bx, cx, dx);
    if (ax != -1) mouseReset();
    ax = positionFunction;
    cx = x;
    dx = y;
    mouseCall(ax, bx, cx, dx);
}
