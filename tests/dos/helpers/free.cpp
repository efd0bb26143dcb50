// FREE file: writes the memory free for the next program, in KiB, in the
// form "N Kb free conventional memory" a line, then the same for extended
// (XMS) and expanded (EMS) memory when there is a driver: the largest
// conventional block once FREE has ended, all free XMS, all free EMS pages. The same numbers on
// every DOS, whatever its own MEM shows or whether it has one.
#include "helper.h"
#include "../../../platform/dos/runtime.h"
#include "../../../platform/dos/segments.h"
#include "../../../shell/shell.h"

static char report[128];
static size_t used = 0;

static void putText(const char* text) {
    while (*text != 0) report[used++] = *text++;
}

static void putLine(unsigned kib, const char* kind) {
    used += decimalText(kib, report + used);
    putText(" Kb free ");
    putText(kind);
    putText(" memory\r\n");
}

extern "C" char __stack_top[];

// The largest block the next program gets in paragraphs: FREE's own block,
// cut to what it uses, goes back to DOS when it ends, and joins the free
// block right behind it.
static uint16_t largestBlockAfterUs() {
    uint16_t own = static_cast<uint16_t>((nearAddress(__stack_top) + 15u) / 16u);
    Registers r = registersFor(0x4A00);
    r.bx = own;
    callInterrupt(0x21, r);
    r = registersFor(0x4800);
    r.bx = 0xFFFF;
    uint16_t largest = callInterrupt(0x21, r).bx;
    r = registersFor(0x4800);
    r.bx = largest;
    r = callInterrupt(0x21, r);
    if (carrySet(r)) return largest;
    uint16_t block = r.ax;
    r = registersFor(0x4900);
    r.es = block;
    callInterrupt(0x21, r);
    return block == programSegment() + own + 1 ? static_cast<uint16_t>(largest + own + 1) : largest;
}

static bool emsThere() {
    Registers r = callInterrupt(0x21, registersFor(0x3567));
    loadFs(r.es);
    return farTextAt(0x0A, "EMMXXXX0");
}

void startUp() {
    const char* name = commandTail();
    if (*name == 0) failWith("FREE: no file name\r\n$");
    putLine(largestBlockAfterUs() / 64u, "conventional");
    Registers r;
    if (findXms()) {
        uint16_t dx = 0, bx = 0;
        xmsCall(0x0800, dx, bx);
        putLine(dx, "extended");
    }
    if (emsThere()) {
        r = callInterrupt(0x67, registersFor(0x4200));
        if (highByte(r.ax) == 0) putLine(r.bx * 16u, "expanded");
    }
    if (!writeWholeFile(name, programSegment(), nearAddress(report), static_cast<uint16_t>(used)))
        failWith("FREE: cannot write the file\r\n$");
    exitToDos(0);
}
