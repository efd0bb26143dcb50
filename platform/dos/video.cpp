// The 80 x 25 cells are the colour text video memory at B800:0000, one
// word a cell (glyph, colour); the BIOS cursor follows the console's. The
// mouse pointer is kept off the cells touched (pointer.cpp says when).
#include "../common/cells.h"
#include "cursor.h"
#include "interrupt.h"
#include "pointer.h"
#include "segments.h"

static uint16_t cellOffset(int row, int column) {
    return static_cast<uint16_t>(((row - 1) * screenColumns + (column - 1)) * 2);
}

void putCell(int row, int column, uint8_t glyph, uint8_t colour) {
    keepPointerOffCell(row, column);
    loadFs(textVideoSegment);
    putFarWord(cellOffset(row, column), bytePair(colour, glyph));
}

Cell cellAt(int row, int column) {
    keepPointerOffCell(row, column);
    loadFs(textVideoSegment);
    uint16_t word = farWord(cellOffset(row, column));
    return Cell{lowByte(word), highByte(word)};
}

static void fillCells(uint16_t from, uint16_t count, uint8_t colour) {
    loadFs(textVideoSegment);
    uint16_t blank = bytePair(colour, ' ');
    for (uint16_t i = 0; i < count; ++i) putFarWord(static_cast<uint16_t>(from + 2 * i), blank);
}

void fillScreen(uint8_t colour) {
    keepPointerOffScreen();
    fillCells(0, screenRows * screenColumns, colour);
}

void scrollRowsUp(uint8_t colour) {
    keepPointerOffScreen();
    loadFs(textVideoSegment);
    for (uint16_t at = cellOffset(1, 1); at < cellOffset(screenRows - 1, 1); at += 2)
        putFarWord(at, farWord(static_cast<uint16_t>(at + 2 * screenColumns)));
    fillCells(cellOffset(screenRows - 1, 1), screenColumns, colour);
}

// Behind column 80 the BIOS cursor stays on column 80: a command's line
// advance from there then goes one row down, as the console's does.
void cursorMoved(int row, int column) {
    Registers r = registersFor(0x0200);
    r.dx = bytePair(static_cast<uint8_t>(row - 1), static_cast<uint8_t>((column > screenColumns ? screenColumns : column) - 1));
    callInterrupt(0x10, r);
}

void adoptBiosCursor() {
    Registers r = callInterrupt(0x10, registersFor(0x0300));
    adoptCursor(highByte(r.dx) + 1, lowByte(r.dx) + 1);
}

enum : uint16_t { cursorLines = 0x0607, cursorOff = 0x2000 };

void cursorShown(bool visible) {
    Registers r = registersFor(0x0100);
    r.cx = visible ? cursorLines : cursorOff;
    callInterrupt(0x10, r);
}

// Texts from files and the keyboard are code page 437 already.
Text displayForm(const Text& text) { return text; }

GlyphSpan displaySpan(const Text& text, size_t at, size_t most) {
    size_t glyphs = text.length - at < most ? text.length - at : most;
    return GlyphSpan{at + glyphs, glyphs};
}
