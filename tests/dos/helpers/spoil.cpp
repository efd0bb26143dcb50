// SPOIL pattern: inverts one byte (at offset 1000) of the first file,
// hidden ones included, that matches the pattern, as a faulty disk or a
// careless program would.
#include "helper.h"
#include "../../../platform/dos/runtime.h"
#include "../../../platform/dos/segments.h"
#include "../../../shell/shell.h"

static uint8_t transferArea[128];
static uint8_t byte;
static char name[80];

static Registers dosCall(Registers r) {
    r = callInterrupt(0x21, r);
    if (carrySet(r)) failWith("SPOIL: the file cannot be changed\r\n$");
    return r;
}

void startUp() {
    const char* pattern = commandTail();
    Registers r = registersFor(0x1A00);
    r.dx = nearAddress(transferArea);
    callInterrupt(0x21, r);
    r = registersFor(0x4E00);
    r.cx = 0x06;  // hidden and system files too
    r.dx = nearAddress(pattern);
    dosCall(r);
    // The found name replaces the pattern's last part.
    size_t cut = 0, at = 0;
    for (; pattern[at] != 0 && at < sizeof name - 14; ++at) {
        name[at] = pattern[at];
        if (pattern[at] == '\\' || pattern[at] == ':') cut = at + 1;
    }
    for (size_t i = 0; transferArea[0x1E + i] != 0 && i < 13; ++i) name[cut++] = static_cast<char>(transferArea[0x1E + i]);
    name[cut] = 0;
    r = registersFor(0x3D02);
    r.dx = nearAddress(name);
    uint16_t handle = dosCall(r).ax;
    for (int pass = 0; pass < 2; ++pass) {
        r = registersFor(0x4200);
        r.bx = handle;
        r.dx = 1000;
        dosCall(r);
        r = registersFor(pass == 0 ? 0x3F00 : 0x4000);
        r.bx = handle;
        r.cx = 1;
        r.dx = nearAddress(&byte);
        dosCall(r);
        byte = static_cast<uint8_t>(~byte);
    }
    r = registersFor(0x3E00);
    r.bx = handle;
    dosCall(r);
    exitToDos(0);
}
