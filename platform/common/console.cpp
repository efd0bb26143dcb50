// The console's writing rules, the same on every target: a text that does
// not fit the rest of the row starts on the next one, a write into column 80
// leaves the cursor behind it, and a line advance scrolls rows 1-24 only.
#include "../platform.h"
#include "cells.h"

static int row = 1;
static int column = 1;  // 81: behind column 80
static uint8_t colour = colourPair(7, 0);
static int lineColour = 15;
static int mode = textMode;
static bool cursorOn = true;

static void lineAdvance() {
    column = 1;
    if (row >= screenRows - 1) {
        scrollRowsUp(colour);
        row = screenRows - 1;
    } else {
        ++row;
    }
}

// Rows of a long text that later line advances scroll off the screen
// again: from column 1 of row 24 with more than 25 rows of it to come,
// every row but the last 25 is written at row 24 and scrolled away, and
// the 24 or more advances after them take whatever rows 1-24 then hold
// off the screen too. Skipping them leaves the same screen, at a cost that
// grows with the text's bytes rather than with the cells it scrolls.
static size_t rowsScrolledAway(size_t glyphsLeft) {
    size_t rows = glyphsLeft / screenColumns;
    if (row != screenRows - 1 || column != 1 || rows <= screenRows) return 0;
    return rows - screenRows;
}

static void layOut(const Text& glyphs, bool advance, bool keepColours = false) {
    size_t left = static_cast<size_t>(screenColumns - column + 1);
    if (column != 1 && glyphs.length > left) lineAdvance();
    for (size_t i = 0; i < glyphs.length; ++i) {
        if (column > screenColumns) {
            lineAdvance();
            i += rowsScrolledAway(glyphs.length - i) * screenColumns;
        }
        uint8_t cellColour = keepColours ? cellAt(row, column).colour : colour;
        putCell(row, column, static_cast<uint8_t>(glyphs.bytes[i]), cellColour);
        ++column;
    }
    if (advance) lineAdvance();
    cursorMoved(row, column);
}

// The layout of a long text shows its first rows up to row 24 (at most
// 24 rows) and its last 25 rows, and skips whole rows between them
// (rowsScrolledAway): of such a text only those glyphs are made, with
// whole rows of its middle left out, which the layout then skips fewer of.
enum { headGlyphs = (screenRows - 1) * screenColumns, tailGlyphs = (screenRows + 1) * screenColumns };

static Text shownForm(const Text& text) {
    if (text.length <= headGlyphs + tailGlyphs + screenColumns) return displayForm(text);
    size_t glyphs = displaySpan(text, 0, text.length).glyphs;
    if (glyphs <= headGlyphs + tailGlyphs + screenColumns) return displayForm(text);
    size_t middle = (glyphs - headGlyphs - tailGlyphs) / screenColumns * screenColumns;
    size_t headEnd = displaySpan(text, 0, headGlyphs).end;
    size_t tailStart = displaySpan(text, headEnd, middle).end;
    Text shown = displayForm(Text(text.bytes, headEnd));
    appendText(shown, displayForm(Text(text.bytes + tailStart, text.length - tailStart)));
    return shown;
}

void writeText(const Text& text, bool advance) { layOut(shownForm(text), advance); }

void writeGlyphs(const Text& glyphs, bool advance) { layOut(glyphs, advance); }

void writeTextKeepingColours(const Text& text, bool advance) { layOut(shownForm(text), advance, true); }

void clearScreen() {
    fillScreen(colour);
    row = 1;
    column = 1;
    cursorMoved(row, column);
}

void setColour(int foreground, int background) {
    if (foreground < 0 || foreground > 15 || background < 0 || background > 7) runtimeError("internal error");
    colour = colourPair(foreground, background);
}

void setColour(int foreground) {
    if (mode == graphicsMode) {
        if (foreground < 0 || foreground > 15) runtimeError("internal error");
        lineColour = foreground;
        return;
    }
    setColour(foreground, colour >> 4);
}

void moveCursor(int toRow, int toColumn) {
    if (toRow < 1 || toRow > screenRows || toColumn < 1 || toColumn > screenColumns) runtimeError("internal error");
    row = toRow;
    column = toColumn;
    cursorMoved(row, column);
}

void setCursorVisible(bool visible) {
    cursorOn = visible;
    cursorShown(visible);
}

int cursorRow() { return row; }
int cursorColumn() { return column; }
bool cursorVisible() { return cursorOn; }
uint8_t currentColour() { return colour; }
int drawingColour() { return lineColour; }
int screenMode() { return mode; }

void adoptCursor(int atRow, int atColumn) {
    row = atRow < 1 ? 1 : atRow > screenRows ? screenRows : atRow;
    column = atColumn < 1 ? 1 : atColumn > screenColumns + 1 ? screenColumns + 1 : atColumn;
}

void setScreenMode(int wanted) {
    if (wanted != textMode && wanted != graphicsMode) runtimeError("internal error");
    if (wanted == mode) return;
    switchDisplayMode(wanted);
    mode = wanted;
    if (mode == textMode) {
        fillScreen(colourPair(7, 0));
        row = 1;
        column = 1;
        cursorMoved(row, column);
    }
}

void resetConsole() {
    row = 1;
    column = 1;
    colour = colourPair(7, 0);
    lineColour = 15;
    mode = textMode;
    cursorOn = true;
}
