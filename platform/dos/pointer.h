// The mouse driver's text pointer as the program knows it from its own
// driver calls: shown or hidden, and the cells its limits let it reach.
#pragma once
#include <stdint.h>

// A hide while the pointer is held off for a write is taken as done (the
// pointer is hidden already); any other call gets the pointer back first.
// True when the call needs no driver call of its own.
bool pointerCallAbsorbed(int16_t function);
// The driver's state after a call made with these inputs.
void notePointerCall(int16_t function, int16_t cx, int16_t dx);

// Before a write or read of video memory: hides a shown pointer that may
// stand on the cell, until the program next waits or calls the driver.
void keepPointerOffCell(int row, int column);
void keepPointerOffScreen();
void givePointerBack();

// After a command, which may have shown, hidden or moved the pointer or
// changed its limits: the driver reset to its known state (hidden), the
// pointer where the command left it.
void resetPointer();
