// The 80 x 25 text cells in video-memory form, and what each target does
// to keep its display in step with them. console.cpp lays texts out by the
// writing rules; the target stores the cells (DOS: video memory; POSIX and
// the virtual platform: cellmemory.cpp) and shows the cursor.
#pragma once
#include <stdint.h>
#include "text.h"

enum { screenRows = 25, screenColumns = 80 };

struct Cell {
    uint8_t glyph;   // code page 437
    uint8_t colour;  // background << 4 | foreground
};

inline uint8_t colourPair(int foreground, int background) {
    return static_cast<uint8_t>((background & 7) << 4 | (foreground & 15));
}

// ---- Per target ---------------------------------------------------------------
void putCell(int row, int column, uint8_t glyph, uint8_t colour);
Cell cellAt(int row, int column);
void fillScreen(uint8_t colour);
void scrollRowsUp(uint8_t colour);  // rows 1-24 up one; row 24 blank; row 25 kept
// The console's cursor moved (column 81: behind column 80).
void cursorMoved(int row, int column);
void cursorShown(bool visible);
// The code page 437 form of a text from a file or the keyboard.
Text displayForm(const Text& text);
// Of a text's bytes from 'at' on: how many glyphs displayForm makes of
// them, 'most' at most, and the byte after those, counted without making them.
struct GlyphSpan {
    size_t end;
    size_t glyphs;
};
GlyphSpan displaySpan(const Text& text, size_t at, size_t most);
// Selects the display mode; a mode the display cannot show is a run-time error.
void switchDisplayMode(int mode);

// ---- From the console, for the targets ------------------------------------------
// A command wrote to the display itself: the console takes the cursor from there.
void adoptCursor(int row, int column);
uint8_t currentColour();
int drawingColour();
bool cursorVisible();
// Program start: the virtual platform starts many programs in one process.
void resetConsole();
