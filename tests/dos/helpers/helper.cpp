#include "helper.h"
#include "../../../platform/runtimeerror.h"
#include "../../../platform/dos/runtime.h"
#include "../../../platform/dos/segments.h"
#include "../../../shell/shell.h"

static char tail[128];

const char* commandTail() {
    uint8_t count = pspCommandTail[0];
    size_t at = 0;
    for (size_t i = 0; i < count && i < sizeof tail - 1; ++i) {
        char c = static_cast<char>(pspCommandTail[1 + i]);
        if (c == '\r') break;
        if (at == 0 && c == ' ') continue;
        tail[at++] = c;
    }
    tail[at] = 0;
    return tail;
}

bool writeWholeFile(const char* name, uint16_t segment, uint16_t offset, uint16_t count) {
    Registers r = registersFor(0x3C00);
    r.dx = nearAddress(name);
    r = callInterrupt(0x21, r);
    if (carrySet(r)) return false;
    uint16_t handle = r.ax;
    r = registersFor(0x4000);
    r.bx = handle;
    r.cx = count;
    r.ds = segment;
    r.dx = offset;
    r = callInterrupt(0x21, r);
    bool written = !carrySet(r) && r.ax == count;
    r = registersFor(0x3E00);
    r.bx = handle;
    return !carrySet(callInterrupt(0x21, r)) && written;
}

size_t decimalText(unsigned value, char* to) {
    char digits[6];
    size_t count = 0;
    do digits[count++] = static_cast<char>('0' + value % 10);
    while ((value /= 10) != 0);
    for (size_t i = 0; i < count; ++i) to[i] = digits[count - 1 - i];
    return count;
}

static uint16_t xmsEntry[2];

bool findXms() {
    Registers r = callInterrupt(0x2F, registersFor(0x4300));
    if (lowByte(r.ax) != 0x80) return false;
    r = callInterrupt(0x2F, registersFor(0x4310));
    xmsEntry[0] = r.bx;
    xmsEntry[1] = r.es;
    return true;
}

uint16_t xmsCall(uint16_t ax, uint16_t& dx, uint16_t& bx) {
    asm volatile("lcallw *%3" : "+a"(ax), "+d"(dx), "=b"(bx) : "m"(xmsEntry) : "memory", "cc");
    return ax;
}

void failWith(const char* dollarEnded) {
    writeDosString(dollarEnded);
    exitToDos(1);
}

void runtimeError(const char*, const Text&) { failWith("run-time error\r\n$"); }
void runtimeError(const char*) { failWith("run-time error\r\n$"); }

// Each helper's work is its startUp.
void startProgram() { startUp(); }
