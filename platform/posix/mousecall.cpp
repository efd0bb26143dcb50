// The mouse driver call: the stand-in driver, fed by the terminal's reports.
#include "../memory/mousedriver.h"
#include "../platform.h"
#include "input.h"
#include "screen.h"

void mouseCall(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) {
    if (!mouseThunkBuilt) return;
    bool status = ax == 3;
    // A button held over a folder entry redraws pass after pass without an
    // idle moment: the screen is brought up to date here as well.
    if (status) {
        readTerminalInput();
        presentScreen();
    }
    mouseDriverCall(ax, bx, cx, dx);
    if (status) mouseStatusTaken();
}
