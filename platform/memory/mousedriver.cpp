#include "mousedriver.h"

MouseDriver mouseDriver;

static int16_t within(int16_t value, int16_t low, int16_t high) {
    return value < low ? low : value > high ? high : value;
}

void attachMouseDriver(bool present) {
    mouseDriver = MouseDriver{present, -1, 320, 100, 0, 0, 639, 0, 199};
}

void mouseDriverMoveTo(int16_t x, int16_t y) {
    mouseDriver.x = within(x, mouseDriver.xMin, mouseDriver.xMax);
    mouseDriver.y = within(y, mouseDriver.yMin, mouseDriver.yMax);
}

void mouseDriverButtons(int16_t buttons) { mouseDriver.buttons = buttons; }

static void setLimits(int16_t& low, int16_t& high, int16_t a, int16_t b) {
    low = a < b ? a : b;
    high = a < b ? b : a;
    mouseDriverMoveTo(mouseDriver.x, mouseDriver.y);
}

// Without a driver the registers come back as they went in.
void mouseDriverInterrupt(MouseRegisters& r) {
    if (!mouseDriver.present) return;
    switch (r.ax) {
    case 0: {
        int16_t held = mouseDriver.buttons;
        attachMouseDriver(true);
        mouseDriver.buttons = held;
        r.ax = -1;
        r.bx = 2;
        break;
    }
    case 1:
        if (mouseDriver.visibility < 0) ++mouseDriver.visibility;
        break;
    case 2:
        --mouseDriver.visibility;
        break;
    case 3:
        r.bx = mouseDriver.buttons;
        r.cx = mouseDriver.x;
        r.dx = mouseDriver.y;
        break;
    case 7:
        setLimits(mouseDriver.xMin, mouseDriver.xMax, r.cx, r.dx);
        break;
    case 8:
        setLimits(mouseDriver.yMin, mouseDriver.yMax, r.cx, r.dx);
        break;
    default:
        break;
    }
}

void mouseDriverCall(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) {
    MouseRegisters registers{ax, bx, cx, dx};
    mouseDriverInterrupt(registers);
    ax = registers.ax;
    bx = registers.bx;
    cx = registers.cx;
    dx = registers.dx;
}

bool mousePointerShown() { return mouseDriver.present && mouseDriver.visibility == 0; }
