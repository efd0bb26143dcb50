// The frame buffer as coloured characters, for terminals that show no
// pixels: each of the 80 x 25 cells is split into a small grid of parts
// (2 halves, 4 quadrants, 6 sextants or 8 braille dots), each part of the
// glyph in the foreground or the background colour. Per cell, the glyph and
// the two colours are those that leave the fewest frame pixels under the cell
// shown in a colour other than their own.
#pragma once
#include <stdint.h>

#include "../../common/cells.h"
#include "scaling.h"

// Upper and lower half blocks show almost everywhere; the others only where
// the terminal's font is known to draw them well. Whole cells are blanks in
// background colours alone, for a console font without the half blocks: a
// bright colour there is shown in its dark twin where backgrounds are 8.
enum BlockGlyphs { halfBlocks, quadrantBlocks, sextantBlocks, brailleDots, wholeCells };

enum : int32_t { fullBlockCodePoint = 0x2588 };

struct BlockCell {
    int32_t codePoint;
    uint8_t foreground, background;  // colour numbers 0-15
    // The glyph that shows the cell with the two colours exchanged (a full
    // block for a blank), where the foreground can be a background and the
    // glyph's parts are areas; else 0.
    int32_t swappedCodePoint;
};

typedef BlockCell BlockScreen[screenRows][screenColumns];

enum { maxBlockParts = 8 };

// The pixels of each colour under each part of each cell of the frame the
// cells were last chosen for, kept from frame to frame so that a frame costs
// what changed in it. The parts depend on the glyphs and the rows of cells;
// a zeroed record has counted nothing.
struct BlockCounts {
    BlockGlyphs glyphs;                // what they were counted for
    int backgroundColours, cellRows;   // cellRows 0: nothing counted
    // Cell by cell, its parts in order; a part's counts within one cache line.
    alignas(64) uint8_t pixels[screenRows * screenColumns * maxBlockParts][16];
};

// backgroundColours: 16, or 8 where the terminal has no bright backgrounds
// (the background then stays within colours 0-7). A cell of one colour is a
// blank in that background where it can be; the foreground is then the same.
// The picture is stretched over the first cellRows rows of cells (25, or 24
// on a terminal of 24 rows). 'shown' is the frame the cells were last chosen for,
// and 'counts' its counts: both are brought up to 'frame', and only the cells
// with a pixel unlike 'shown' are chosen again; the others keep what 'cells'
// holds. Where 'shown' holds unknownPixel, or 'counts' were counted for other
// glyphs, backgrounds or rows, every cell is counted and chosen afresh.
void presentBlocks(const FramePixels& frame, FramePixels& shown, BlockGlyphs glyphs, int backgroundColours,
                   int cellRows, BlockCounts& counts, BlockScreen& cells);
