// The cell screen as a diff against what the terminal already shows: only
// the cells that differ, and a colour sequence only where the colour changes.
#pragma once
#include "../common/cells.h"
#include "../common/text.h"
#include "capabilities.h"
#include "graphics/blocks.h"

// What the terminal is known to show.
struct ShownScreen {
    Cell cells[screenRows][screenColumns];
    bool known[screenRows][screenColumns];
    bool mustClear;    // the terminal's screen holds what we do not know
    bool colourKnown;
    uint8_t colour;
    int row, column;   // the terminal's cursor; 0 when not known
    int cursorShown;   // -1 not known, 0 hidden, 1 shown
    int top = 0;       // cell rows above the terminal's first row: 1 when a 24-row one shows rows 2 to 25
};

struct CursorWish {
    bool visible;
    int row, column;  // column 81: behind column 80
};

// Everything unknown: the next present clears the terminal and draws all;
// top stays.
void forgetShownScreen(ShownScreen& shown);

void presentCells(const Cell (&wanted)[screenRows][screenColumns], const CursorWish& cursor, ShownScreen& shown,
                  const TerminalCapabilities& caps, Text& out);

// Moves the terminal's cursor to the console's cursor, behind column 80
// included, for whatever writes next (a command, the shell after the end).
void placeCursorForWriting(const CursorWish& cursor, ShownScreen& shown, const TerminalCapabilities& caps,
                           Text& out);

// Graphics mode's block cells as a diff against shownBlocks, which the
// terminal shows where blocksShown; shown.known stays false throughout.
void presentBlockCells(const BlockScreen& wanted, BlockScreen& shownBlocks, bool& blocksShown, ShownScreen& shown,
                       const TerminalCapabilities& caps, Text& out);

// The UTF-8 form of a code page 437 glyph; at most 3 bytes.
size_t glyphBytes(uint8_t glyph, char* out);
