// SNAP file: the 80 x 25 text video memory and the cursor into a file:
// 4000 bytes of cells (glyph, colour), then the cursor's row and column
// (from 0), its start and end lines, and the BIOS video mode.
#include "helper.h"
#include "../../../platform/dos/dosexit.h"
#include "../../../platform/dos/segments.h"
#include "../../../shell/shell.h"

enum : uint16_t { cellBytes = 4000 };

void startUp() {
    const char* name = commandTail();
    if (*name == 0) failWith("SNAP: no file name\r\n$");
    Registers cursor = callInterrupt(0x10, registersFor(0x0300));
    Registers mode = callInterrupt(0x10, registersFor(0x0F00));
    static uint8_t snapshot[cellBytes + 5];
    loadFs(textVideoSegment);
    for (uint16_t i = 0; i < cellBytes; ++i) snapshot[i] = farByte(i);
    snapshot[cellBytes] = highByte(cursor.dx);
    snapshot[cellBytes + 1] = lowByte(cursor.dx);
    snapshot[cellBytes + 2] = highByte(cursor.cx);
    snapshot[cellBytes + 3] = lowByte(cursor.cx);
    snapshot[cellBytes + 4] = lowByte(mode.ax);
    if (!writeWholeFile(name, programSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(snapshot)),
                        sizeof snapshot))
        failWith("SNAP: cannot write the file\r\n$");
    exitToDos(0);
}
