// MOUSETST SHOW: fills the screen with X and shows the driver's pointer
// over it, then ends with the pointer shown, as a program of its own may.
// MOUSETST file: the system's own mouse interface, routine and far call,
// against the driver, one line of results into the file:
//   early=AX reset=AX bytes=B1,B30,B31,B57 status=L,R,X,Y narrow=L,R,X,Y
// early is a reset made before the routine is built, narrow a status read
// after limits of 100..200 and 20..30.
#include "helper.h"
#include "../../../platform/dos/runtime.h"
#include "../../../platform/dos/segments.h"
#include "../../../platform/mouse.h"
#include "../../../shell/shell.h"

static char line[160];
static size_t used = 0;

static void put(const char* text) {
    while (*text != 0 && used < sizeof line - 1) line[used++] = *text++;
}

static void putNumber(int value) {
    if (value < 0) {
        put("-");
        value = -value;
    }
    char digits[8];
    int count = 0;
    do digits[count++] = static_cast<char>('0' + value % 10);
    while ((value /= 10) != 0);
    while (count > 0 && used < sizeof line - 1) line[used++] = digits[--count];
}

static void putStatus(const char* label) {
    int16_t left, right, x, y;
    mouseStatus(left, right, x, y);
    put(label);
    putNumber(left);
    put(",");
    putNumber(right);
    put(",");
    putNumber(x);
    put(",");
    putNumber(y);
}

[[noreturn]] static void showOverXs() {
    loadFs(textVideoSegment);
    for (uint16_t at = 0; at < 4000; at += 2) putFarWord(at, 0x0758);
    callInterrupt(0x33, registersFor(1));
    exitToDos(0);
}

void startUp() {
    const char* name = commandTail();
    const char* show = "SHOW";
    size_t i = 0;
    while (show[i] != 0 && name[i] == show[i]) ++i;
    if (show[i] == 0 && name[i] == 0) showOverXs();
    reserveMouseThunk();
    put("early=");
    putNumber(mouseReset());
    buildMouseThunk();
    put(" reset=");
    putNumber(mouseReset());
    put(" bytes=");
    const int positions[4] = {1, 30, 31, 57};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) put(",");
        putNumber(mouseThunk[positions[i] - 1]);
    }
    mouseSetRange(10, 10, 630, 190);
    putStatus(" status=");
    mouseSetRange(100, 20, 200, 30);
    putStatus(" narrow=");
    put("\r\n");
    if (!writeWholeFile(name, programSegment(), nearAddress(line),
                        static_cast<uint16_t>(used)))
        failWith("MOUSETST: cannot write the file\r\n$");
    exitToDos(0);
}
