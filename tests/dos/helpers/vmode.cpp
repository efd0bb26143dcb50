// VMODE 13|1|50: leaves the display in another video mode, as a game or a
// tool of the period may: 13h (320 x 200 graphics), 1 (40 x 25 text) or 50
// (80 x 50 text: mode 3 with the 8 x 8 font).
// VMODE ? file: writes "mode columns rows" of the display as it stands.
#include "helper.h"
#include "../../../platform/dos/runtime.h"
#include "../../../platform/dos/segments.h"
#include "../../../shell/shell.h"

static void setMode(uint8_t mode) { callInterrupt(0x10, registersFor(mode)); }

static char report[16];
static size_t used = 0;

static void putNumber(unsigned value) {
    char digits[6];
    int count = 0;
    do digits[count++] = static_cast<char>('0' + value % 10);
    while ((value /= 10) != 0);
    while (count > 0) report[used++] = digits[--count];
    report[used++] = ' ';
}

void startUp() {
    const char* tail = commandTail();
    if (tail[0] == '?') {
        const char* name = tail + 1;
        while (*name == ' ') ++name;
        Registers r = callInterrupt(0x10, registersFor(0x0F00));
        loadFs(biosDataSegment);
        putNumber(lowByte(r.ax) & 0x7F);
        putNumber(highByte(r.ax));
        putNumber(farByte(0x84) + 1u);
        if (!writeWholeFile(name, programSegment(), nearAddress(report),
                            static_cast<uint16_t>(used - 1)))
            failWith("VMODE: cannot write the file\r\n$");
    } else if (tail[0] == '1' && tail[1] == '3') {
        setMode(0x13);
    } else if (tail[0] == '1') {
        setMode(0x01);
    } else if (tail[0] == '5' && tail[1] == '0') {
        setMode(0x03);
        Registers r = registersFor(0x1112);
        callInterrupt(0x10, r);
    } else {
        failWith("VMODE: usage VMODE 13|1|50, or VMODE ? file\r\n$");
    }
    exitToDos(0);
}
