// HOG hole free: stays resident so that memory is laid out as on a crowded
// machine: a free hole of `hole` KiB low in memory (the part of its own
// block it gives back), then a block it keeps, then `free` KiB left free at
// the top. DOS loads the next .COM program into the larger of the two.
// HOG X: takes all free XMS (the blocks outlive the program), so that the
// XMS driver is there but full.
#include "helper.h"
#include "../../../platform/dos/runtime.h"
#include "../../../platform/dos/segments.h"
#include "../../../shell/shell.h"

static const char* readNumber(const char* at, uint16_t& value) {
    while (*at == ' ') ++at;
    if (*at < '0' || *at > '9') failWith("HOG: usage HOG hole free (KiB)\r\n$");
    for (value = 0; *at >= '0' && *at <= '9'; ++at) value = static_cast<uint16_t>(value * 10 + (*at - '0'));
    return at;
}

enum : uint16_t { paragraphsPerKiB = 64, ownBlock = 0x1000 };

[[noreturn]] static void takeAllXms() {
    if (!findXms()) failWith("HOG: no XMS driver\r\n$");
    for (;;) {
        uint16_t dx = 0, bx = 0;
        uint16_t largest = xmsCall(0x0800, dx, bx);  // the largest free block in KiB
        if (largest == 0) break;
        dx = largest;
        if (xmsCall(0x0900, dx, bx) != 1) break;
    }
    exitToDos(0);
}

void startUp() {
    if (commandTail()[0] == 'X' || commandTail()[0] == 'x') takeAllXms();
    uint16_t hole, free;
    readNumber(readNumber(commandTail(), hole), free);
    if (hole * paragraphsPerKiB >= ownBlock) failWith("HOG: the hole must be under 64 KiB\r\n$");
    Registers r = registersFor(0x4800);
    r.bx = 0xFFFF;
    r = callInterrupt(0x21, r);
    uint16_t largest = r.bx;
    // One paragraph of each block is its memory control block.
    uint16_t wanted = static_cast<uint16_t>(largest - free * paragraphsPerKiB - 1);
    if (largest <= free * paragraphsPerKiB + 1) failWith("HOG: not that much memory\r\n$");
    r = registersFor(0x4800);
    r.bx = wanted;
    if (carrySet(callInterrupt(0x21, r))) failWith("HOG: the allocation failed\r\n$");
    r = registersFor(0x3100);
    r.dx = static_cast<uint16_t>(ownBlock - hole * paragraphsPerKiB - 1);
    callInterrupt(0x21, r);
    exitToDos(1);
}
