// The mouse driver interface: a 57-byte routine built at start-up from its
// hexadecimal text, one generic call through it, and five wrappers.
#pragma once
#include <stdint.h>

struct MouseRegisters {
    int16_t ax, bx, cx, dx;
};

struct MouseState {
    int16_t leftDown;   // -1 while down, else 0
    int16_t rightDown;  // -1 while down, else 0
    int16_t x, y;       // driver coordinates: eight a cell
};

enum { mouseThunkSize = 57 };
extern uint8_t mouseThunk[mouseThunkSize];
extern bool mouseThunkBuilt;

void reserveMouseThunk();  // 57 blanks; mouse calls do nothing until it is built
void buildMouseThunk();
int16_t mouseReset();
void mouseShow();
void mouseHide();
void mouseStatus(int16_t& leftDown, int16_t& rightDown, int16_t& x, int16_t& y);
void mouseSetRange(int16_t xMin, int16_t yMin, int16_t xMax, int16_t yMax);
