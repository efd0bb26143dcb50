// COUNT file n: adds one to the number in the file (none: 0) and ends with
// status 1 once it reaches n, 0 before, so that a batch file can repeat
// something n times.
#include "helper.h"
#include "../../../platform/dos/runtime.h"
#include "../../../platform/dos/segments.h"
#include "../../../shell/shell.h"

static char name[80];
static char digits[8];

static unsigned readCount() {
    Registers r = registersFor(0x3D00);
    r.dx = nearAddress(name);
    r = callInterrupt(0x21, r);
    if (carrySet(r)) return 0;
    uint16_t handle = r.ax;
    r = registersFor(0x3F00);
    r.bx = handle;
    r.cx = sizeof digits;
    r.dx = nearAddress(digits);
    r = callInterrupt(0x21, r);
    uint16_t got = carrySet(r) ? 0 : r.ax;
    r = registersFor(0x3E00);
    r.bx = handle;
    callInterrupt(0x21, r);
    unsigned count = 0;
    for (uint16_t i = 0; i < got && digits[i] >= '0' && digits[i] <= '9'; ++i) count = count * 10 + (digits[i] - '0');
    return count;
}

void startUp() {
    const char* at = commandTail();
    size_t length = 0;
    while (*at != 0 && *at != ' ' && length < sizeof name - 1) name[length++] = *at++;
    name[length] = 0;
    while (*at == ' ') ++at;
    unsigned limit = 0;
    for (; *at >= '0' && *at <= '9'; ++at) limit = limit * 10 + (*at - '0');
    if (length == 0 || limit == 0) failWith("COUNT: usage COUNT file n\r\n$");
    unsigned count = readCount() + 1;
    char text[8];
    int used = 0;
    for (unsigned rest = count; rest > 0 || used == 0; rest /= 10) text[used++] = static_cast<char>('0' + rest % 10);
    for (int i = 0; i < used; ++i) digits[i] = text[used - 1 - i];
    if (!writeWholeFile(name, programSegment(), nearAddress(digits), static_cast<uint16_t>(used)))
        failWith("COUNT: cannot write the file\r\n$");
    exitToDos(count >= limit ? 1 : 0);
}
