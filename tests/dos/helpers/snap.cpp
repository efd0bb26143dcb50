// SNAP file: the text screen as it stands into a file. The layout, shared
// with SNAPAT's text dumps: the 4000 bytes of B800:0000 (glyph, colour a
// cell), then from the BIOS data area the page 0 cursor (column, row, from
// 0), the cursor shape (end line, start line; bit 5 of the start hides it),
// the video mode, and the keyboard buffer's head and tail words.
#include "helper.h"
#include "../../../platform/dos/runtime.h"
#include "../../../platform/dos/segments.h"
#include "../../../shell/shell.h"

enum : uint16_t { cellBytes = 4000 };

static uint8_t snapshot[cellBytes + 9];

static void copyFar(uint16_t segment, uint16_t from, uint16_t count, uint8_t* to) {
    loadFs(segment);
    for (uint16_t i = 0; i < count; ++i) to[i] = farByte(static_cast<uint16_t>(from + i));
}

void startUp() {
    const char* name = commandTail();
    if (*name == 0) failWith("SNAP: no file name\r\n$");
    copyFar(textVideoSegment, 0, cellBytes, snapshot);
    copyFar(biosDataSegment, 0x50, 2, snapshot + cellBytes);
    copyFar(biosDataSegment, 0x60, 2, snapshot + cellBytes + 2);
    copyFar(biosDataSegment, 0x49, 1, snapshot + cellBytes + 4);
    copyFar(biosDataSegment, 0x1A, 4, snapshot + cellBytes + 5);
    if (!writeWholeFile(name, programSegment(), nearAddress(snapshot),
                        sizeof snapshot))
        failWith("SNAP: cannot write the file\r\n$");
    exitToDos(0);
}
