#include "screen.h"

#include <stdio.h>
#include <string.h>

#include "../common/cellmemory.h"
#include "../common/codepage.h"
#include "../common/mousedriver.h"
#include "../platform.h"
#include "colours.h"
#include "graphicsmode.h"
#include "output.h"
#include "presenter.h"
#include "signals.h"
#include "terminal.h"

static ShownScreen shown;
// Before the first clear the cells are no picture of the terminal: the
// start-up messages go out as plain lines at the terminal's cursor.
static bool beforeFirstClear = true;
static int startupRowsPrinted = 0;
static int noticeRows = 0, noticeColumns = 0;

bool terminalTooSmall() { return terminal.height < screenRows || terminal.width < screenColumns; }

// The DOS text pointer: the standard driver's masks 77FFh and 7700h.
static uint8_t underPointer(uint8_t colour) { return static_cast<uint8_t>((colour & 0x77) ^ 0x77); }

static void showSizeNotice() {
    if (noticeRows == terminal.height && noticeColumns == terminal.width) return;
    noticeRows = terminal.height;
    noticeColumns = terminal.width;
    char notice[128];
    snprintf(notice, sizeof notice, "OrvikPOS needs a terminal of at least 80 x 25; this one is %d x %d.",
             terminal.width, terminal.height);
    if (terminal.attributesOff != nullptr) pendingOutput += terminal.attributesOff;
    if (terminal.clearAll != nullptr) pendingOutput += terminal.clearAll;
    pendingOutput += notice;
    forgetShownScreen(shown);
}

bool followSignals() {
    bool forgotten = false;
    if (takeContinue()) {
        takeBackTerminal();
        forgetShownScreen(shown);
        forgotten = true;
    }
    if (takeResize()) {
        terminalSizeChanged();
        forgetShownScreen(shown);
        noticeRows = noticeColumns = 0;
        forgotten = true;
    }
    return forgotten;
}

void forgetTerminalScreen() {
    forgetShownScreen(shown);
    noticeRows = noticeColumns = 0;
}

void presentScreen() {
    if (screenMode() == graphicsMode) return;  // the frames go out between the lines
    followSignals();
    if (beforeFirstClear) {
        flushOutput();
        return;
    }
    if (terminalTooSmall()) {
        showSizeNotice();
        flushOutput();
        return;
    }
    noticeRows = noticeColumns = 0;
    static Cell wanted[screenRows][screenColumns];
    memcpy(wanted, cellMemory, sizeof wanted);
    if (mousePointerShown()) {
        Cell& cell = wanted[mouseDriver.y / 8 % screenRows][mouseDriver.x / 8 % screenColumns];
        cell.colour = underPointer(cell.colour);
    }
    CursorWish cursor{cursorVisible(), cursorRow(), cursorColumn()};
    presentCells(wanted, cursor, shown, terminal, pendingOutput);
    flushOutput();
}

void handCursorOver() {
    presentScreen();
    if (!beforeFirstClear && !terminalTooSmall()) {
        CursorWish cursor{true, cursorRow(), cursorColumn()};
        placeCursorForWriting(cursor, shown, terminal, pendingOutput);
        appendColourChange(pendingOutput, terminal, currentColour(), shown.colour, shown.colourKnown);
        shown.colour = currentColour();
        shown.colourKnown = true;
    }
    flushOutput();
}

static bool screenJustCleared() {
    const Cell& first = cellMemory[0][0];
    for (const auto& line : cellMemory)
        for (const Cell& cell : line)
            if (cell.glyph != ' ' || cell.colour != first.colour) return false;
    return true;
}

static void printStartupRow(int row) {
    const Cell* cells = cellMemory[row - 1];
    int end = screenColumns;
    while (end > 0 && cells[end - 1].glyph == 0) --end;
    for (int c = 0; c < end; ++c) {
        char bytes[4];
        pendingOutput.append(bytes, glyphBytes(cells[c].glyph, bytes));
    }
    pendingOutput += "\r\n";
}

void cursorMoved(int row, int column) {
    (void)column;
    if (!beforeFirstClear) return;
    if (screenJustCleared()) {
        beforeFirstClear = false;
        return;
    }
    while (startupRowsPrinted < row - 1) printStartupRow(++startupRowsPrinted);
    flushOutput();
}

void cursorShown(bool) {}

Text displayForm(const Text& text) { return utf8ToCodePage437(text); }

void switchDisplayMode(int mode) {
    if (mode == graphicsMode) {
        enterGraphicsMode();
    } else {
        leaveGraphicsMode();
    }
}

void beep() {
    if (terminal.audibleBell != nullptr) pendingOutput += terminal.audibleBell;
    flushOutput();
}
