// The poll loop's pause. A multitasker that answers the release call gets
// the processor back; otherwise HLT sleeps until the next interrupt, at the
// latest the timer tick 55 ms later, so the clock line never falls behind
// the second. A pointer held off for a write shows again while the program
// waits.
#include "../platform.h"
#include "interrupt.h"
#include "pointer.h"

void idle() {
    givePointerBack();
    Registers r = callInterrupt(0x2F, registersFor(0x1680));
    if (lowByte(r.ax) == 0) return;
    asm volatile("sti\n\thlt");
}
