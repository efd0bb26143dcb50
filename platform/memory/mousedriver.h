// A stand-in for the interrupt 33h driver where there is none to call
// (POSIX terminals, the tests): functions 0-3, 7 and 8 with the standard
// driver's visibility counter and limits. The target feeds it the
// pointer position and buttons it learns of.
#pragma once
#include <stdint.h>
#include "../mouse.h"

struct MouseDriver {
    bool present;
    int visibility;  // the pointer is drawn at 0; reset leaves -1
    int16_t x, y;
    int16_t buttons;  // bit 0 left, bit 1 right, bit 2 middle
    int16_t xMin, xMax, yMin, yMax;
};

extern MouseDriver mouseDriver;

void attachMouseDriver(bool present);
void mouseDriverInterrupt(MouseRegisters& registers);
// The same, with the four register variables of a mouse call.
void mouseDriverCall(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx);
void mouseDriverMoveTo(int16_t x, int16_t y);  // kept within the limits
void mouseDriverButtons(int16_t buttons);
bool mousePointerShown();
