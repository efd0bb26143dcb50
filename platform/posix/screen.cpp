#include "screen.h"

#include <stdio.h>
#include <string.h>

#include "../memory/cellmemory.h"
#include "../memory/codepage.h"
#include "../memory/mousedriver.h"
#include "../platform.h"
#include "colours.h"
#include "output.h"
#include "presenter.h"
#include "probe.h"
#include "signals.h"
#include "terminal.h"

#include <term.h>  // last: its macros name common words

static ShownScreen shown;
// Before the first clear the cells are no picture of the terminal: the
// start-up messages go out as plain lines at the terminal's cursor.
static bool beforeFirstClear = true;
static int startupRowsPrinted = 0;
static int noticeRows = 0, noticeColumns = 0;

// 24 rows do: the 25th is shown, in place of the first, only while in use.
bool terminalTooSmall() { return terminal.height < screenRows - 1 || terminal.width < screenColumns; }

static bool lastRowBlank() {
    const Cell* cells = cellMemory[screenRows - 1];
    for (int c = 0; c < screenColumns; ++c)
        if ((cells[c].glyph != ' ' && cells[c].glyph != 0) || cells[c].colour != cells[0].colour) return false;
    return true;
}

// Rows 1 to 24 while row 25 is blank and the cursor is elsewhere, else 2 to 25.
static int topForTerminal() {
    if (terminal.height >= screenRows) return 0;
    return cursorRow() == screenRows || !lastRowBlank() ? 1 : 0;
}

int firstRowShown() { return shown.top + 1; }

// The DOS text pointer: the standard driver's masks 77FFh and 7700h.
static uint8_t underPointer(uint8_t colour) { return static_cast<uint8_t>((colour & 0x77) ^ 0x77); }

static void noticeLine(const char* line, size_t length, int row) {
    if (row >= terminal.height) return;
    appendZeroEnded(pendingOutput, tiparm(terminal.cursorAddress, row, 0));
    appendBytes(pendingOutput, line, length);
}

// The notice wrapped at spaces to the terminal's width; a size such as
// "80 x 24;" is one word, and only a word wider than the terminal is cut.
void showSizeNotice() {
    if (noticeRows == terminal.height && noticeColumns == terminal.width) return;
    noticeRows = terminal.height;
    noticeColumns = terminal.width;
    char size[32];
    snprintf(size, sizeof size, "%d x %d.", terminal.width, terminal.height);
    const char* const words[] = {"OrvikPOS", "needs", "a",    "terminal", "of",      "at", "least",
                                 "80 x 24;", "this",  "one",  "is",       size,      "Make", "the",
                                 "window",   "larger,", "or", "press",    "Q",       "to",   "quit."};
    appendCapability(pendingOutput, terminal.attributesOff);
    appendCapability(pendingOutput, terminal.clearAll);
    appendCapability(pendingOutput, terminal.hideCursor);
    size_t width = terminal.width > 0 ? static_cast<size_t>(terminal.width) : 1;
    Text line;
    int row = 0;
    for (const char* word : words) {
        size_t length = strlen(word);
        if (line.length > 0 && line.length + 1 + length <= width) {
            appendByte(line, ' ');
            appendBytes(line, word, length);
            continue;
        }
        if (line.length > 0) noticeLine(line.bytes, line.length, row++);
        for (; length > width; word += width, length -= width) noticeLine(word, width, row++);
        clearText(line);
        appendBytes(line, word, length);
    }
    noticeLine(line.bytes, line.length, row);
    forgetShownScreen(shown);
}

bool followSignals() {
    bool forgotten = false;
    int stop = takeStop();
    if (stop != 0) {
        handOverTerminalAtStop();
        stopBy(stop);
    }
    // Also without a continue: a stop that did not stop (no shell to continue it).
    if (takeContinue() || stop != 0) {
        takeBackTerminal();  // the terminal's size too: it may have changed meanwhile
        forgetTerminalScreen();
        forgotten = true;
    }
    if (takeResize()) {
        terminalSizeChanged();
        forgetTerminalScreen();
        forgotten = true;
    }
    return forgotten;
}

bool terminalScreenUnknown() { return shown.mustClear; }

bool cellScreenShown() { return !beforeFirstClear && !terminalTooSmall(); }
bool sizeNoticeShown() { return !beforeFirstClear && terminalTooSmall(); }

void forgetTopRow() {
    memset(shown.known[0], 0, sizeof shown.known[0]);
    shown.row = shown.column = 0;
    shown.colourKnown = false;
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
    int top = topForTerminal();
    if (top != shown.top) {
        forgetShownScreen(shown);
        shown.top = top;
    }
    static Cell wanted[screenRows][screenColumns];
    memcpy(wanted, cellMemory, sizeof wanted);
    if (mousePointerShown()) {
        Cell& cell = wanted[mouseDriver.y / 8 % screenRows][mouseDriver.x / 8 % screenColumns];
        cell.colour = underPointer(cell.colour);
    }
    CursorWish cursor{cursorVisible(), cursorRow(), cursorColumn()};
    if (!graphicsAnswers.asked && shown.mustClear) sendGraphicsProbe();  // before the clear
    presentCells(wanted, cursor, shown, terminal, pendingOutput);
    flushOutput();
}

void handCursorOver() {
    presentScreen();
    if (cellScreenShown()) {
        CursorWish cursor{true, cursorRow(), cursorColumn()};
        placeCursorForWriting(cursor, shown, terminal, pendingOutput);
        appendColourChange(pendingOutput, terminal, currentColour(), shown.colour, shown.colourKnown);
        shown.colour = currentColour();
        shown.colourKnown = true;
    }
    flushOutput();
}

// One row of cells as a plain line: its unwritten end is left off, and
// with dropBlanks its trailing spaces too.
static void printRowAsLine(int row, bool dropBlanks) {
    const Cell* cells = cellMemory[row - 1];
    int end = screenColumns;
    while (end > 0 && (cells[end - 1].glyph == 0 || (dropBlanks && cells[end - 1].glyph == ' '))) --end;
    for (int c = 0; c < end; ++c) {
        char bytes[4];
        appendBytes(pendingOutput, bytes, glyphBytes(cells[c].glyph, bytes));
    }
    appendZeroEnded(pendingOutput, "\r\n");
}

void handCursorOverAtEnd() {
    if (beforeFirstClear || !terminalTooSmall()) {
        handCursorOver();
        return;
    }
    // The cells cannot be shown: what stands above the cursor (the exit
    // screen's texts) goes out as plain lines, and the shell starts below them.
    appendCapability(pendingOutput, terminal.attributesOff);
    appendCapability(pendingOutput, terminal.clearAll);
    for (int row = 1; row < cursorRow(); ++row) printRowAsLine(row, true);
    flushOutput();
}

static bool screenJustCleared() {
    const Cell& first = cellMemory[0][0];
    for (const auto& line : cellMemory)
        for (const Cell& cell : line)
            if (cell.glyph != ' ' || cell.colour != first.colour) return false;
    return true;
}

void cursorMoved(int row, int column) {
    (void)column;
    if (!beforeFirstClear) return;
    if (screenJustCleared()) {
        beforeFirstClear = false;
        return;
    }
    while (startupRowsPrinted < row - 1) printRowAsLine(++startupRowsPrinted, false);
    flushOutput();
}

void cursorShown(bool) {}

Text displayForm(const Text& text) { return utf8ToCodePage437(text); }

GlyphSpan displaySpan(const Text& text, size_t at, size_t most) { return codePage437Span(text, at, most); }
