// The driver draws its text pointer into video memory and keeps the cell
// it covers, to put back when the pointer moves or hides. A cell written
// (or read) under the shown pointer would be put back as it was, or read
// with the pointer's colours; a cell the pointer does not cover is safe. So
// the pointer is hidden only when it is shown and may stand on the cell,
// from that write until the program next waits for input or talks to the
// driver: the clock line, which the limits keep the pointer off, costs no
// call, and a whole screen costs one hide and one show. No call is made
// before the program's first reset.
#include "pointer.h"
#include "../mouse.h"

enum : int16_t { resetFunction = 0, showFunction = 1, hideFunction = 2, xLimits = 7, yLimits = 8, softwareReset = 0x21 };
enum : int16_t { cellPixels = 8, defaultXMax = 639, defaultYMax = 199 };

static int level = -1;  // the driver's visibility count, 0 while shown
static bool held = false;
static int16_t xMin = 0, xMax = defaultXMax, yMin = 0, yMax = defaultYMax;


static void orderedLimits(int16_t a, int16_t b, int16_t& low, int16_t& high) {
    low = a < b ? a : b;
    high = a < b ? b : a;
}

void notePointerCall(int16_t function, int16_t cx, int16_t dx) {
    switch (function) {
    case resetFunction:
    case softwareReset:
        level = -1;
        xMin = yMin = 0;
        xMax = defaultXMax;
        yMax = defaultYMax;
        break;
    case showFunction:
        if (level < 0) ++level;
        break;
    case hideFunction: --level; break;
    case xLimits: orderedLimits(cx, dx, xMin, xMax); break;
    case yLimits: orderedLimits(cx, dx, yMin, yMax); break;
    }
}

static bool mayCover(int row, int column) {
    return row >= yMin / cellPixels + 1 && row <= yMax / cellPixels + 1 && column >= xMin / cellPixels + 1 &&
           column <= xMax / cellPixels + 1;
}

static void holdPointer() {
    mouseHide();
    held = true;
}

void keepPointerOffCell(int row, int column) {
    if (!held && level == 0 && mayCover(row, column)) holdPointer();
}

void keepPointerOffScreen() {
    if (!held && level == 0) holdPointer();
}

void givePointerBack() {
    if (!held) return;
    held = false;
    mouseShow();
}

bool pointerCallAbsorbed(int16_t function) {
    if (held && function == hideFunction) {
        held = false;
        return true;
    }
    givePointerBack();
    return false;
}
