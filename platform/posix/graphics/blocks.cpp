#include "blocks.h"

#include <string.h>

namespace {

enum { maxParts = 8, cellPixelWidth = graphicsWidth / screenColumns };

struct PartGrid {
    int columns, rows;
    bool backgroundsOnly;  // colours folded to those a background can show
};

const PartGrid partGrids[5] = {{1, 2, false}, {2, 2, false}, {2, 3, false}, {2, 4, false}, {1, 1, true}};

// Parts are numbered row by row from the top left; bit n is part n.
const int32_t halfGlyphs[4] = {0x20, 0x2580, 0x2584, 0x2588};
const int32_t quadrantGlyphs[16] = {0x20,   0x2598, 0x259D, 0x2580, 0x2596, 0x258C, 0x259E, 0x259B,
                                    0x2597, 0x259A, 0x2590, 0x259C, 0x2584, 0x2599, 0x259F, 0x2588};
// Braille numbers its dots down the left column first, the bottom pair last.
const uint8_t brailleDotOfPart[8] = {0, 3, 1, 4, 2, 5, 6, 7};

struct PartCounts {
    uint8_t pixels[maxParts][16];  // frame pixels of each colour under each part
};

struct Choice {
    int pattern;  // bit n set: part n in the foreground colour
    int foreground, background;
    int mismatched;
};

// The legacy-computing sextants leave out the blank, the full block and
// the two half blocks, which exist already.
int32_t sextantGlyph(int pattern) {
    if (pattern == 0) return 0x20;
    if (pattern == 63) return 0x2588;
    if (pattern == 21) return 0x258C;
    if (pattern == 42) return 0x2590;
    return 0x1FB00 + pattern - 1 - (pattern > 21) - (pattern > 42);
}

int32_t brailleGlyph(int pattern) {
    int dots = 0;
    for (int part = 0; part < 8; ++part)
        if (pattern >> part & 1) dots |= 1 << brailleDotOfPart[part];
    return dots == 0 ? 0x20 : 0x2800 + dots;
}

int32_t glyphOf(BlockGlyphs glyphs, int pattern) {
    switch (glyphs) {
    case halfBlocks: return halfGlyphs[pattern];
    case quadrantBlocks: return quadrantGlyphs[pattern];
    case sextantBlocks: return sextantGlyph(pattern);
    case brailleDots: return brailleGlyph(pattern);
    case wholeCells: return 0x20;
    }
    return 0x20;
}

// Frame row y of the first part row of 'partRow' among cellRows x rows part rows.
int partRowTop(int partRow, int rows, int cellRows) { return graphicsHeight * partRow / (cellRows * rows); }

// Called with a constant count, so that the loop unrolls: most of a frame's
// cost in the full fan, where few cells are of one colour.
inline void countPixels(uint8_t (&pixels)[16], const uint8_t* line, int count) {
    for (int x = 0; x < count; ++x) ++pixels[line[x]];
}

// Eight pixels of one colour, the usual case, are counted at once; only
// the cells marked are counted.
void countCellRow(const FramePixels& frame, int row, int cellRows, PartGrid grid, const bool (&counted)[screenColumns],
                  PartCounts (&counts)[screenColumns]) {
    memset(counts, 0, sizeof counts);
    for (int partRow = 0; partRow < grid.rows; ++partRow) {
        int top = partRowTop(row * grid.rows + partRow, grid.rows, cellRows);
        int bottom = partRowTop(row * grid.rows + partRow + 1, grid.rows, cellRows);
        for (int y = top; y < bottom; ++y) {
            const uint8_t* line = frame[y];
            for (int column = 0; column < screenColumns; ++column, line += cellPixelWidth) {
                if (!counted[column]) continue;
                uint8_t(*pixels)[16] = counts[column].pixels + partRow * grid.columns;
                uint64_t eight;
                memcpy(&eight, line, sizeof eight);
                if (eight == line[0] * 0x0101010101010101ull) {
                    for (int part = 0; part < grid.columns; ++part)
                        pixels[part][line[0]] = static_cast<uint8_t>(pixels[part][line[0]] + 8 / grid.columns);
                } else if (grid.columns == 1) {
                    countPixels(pixels[0], line, cellPixelWidth);
                } else {
                    countPixels(pixels[0], line, cellPixelWidth / 2);
                    countPixels(pixels[1], line + cellPixelWidth / 2, cellPixelWidth / 2);
                }
            }
        }
    }
}

// Bright colours as their dark twins (dark grey as black), as a colour
// card's attribute without its intensity bit.
void foldToBackgrounds(PartCounts (&counts)[screenColumns], int backgroundColours) {
    for (PartCounts& cell : counts)
        for (int colour = backgroundColours; colour < 16; ++colour) {
            cell.pixels[0][colour - 8] = static_cast<uint8_t>(cell.pixels[0][colour - 8] + cell.pixels[0][colour]);
            cell.pixels[0][colour] = 0;
        }
}

Choice bestChoice(const PartCounts& counts, int parts, int backgroundColours) {
    int partPixels[maxParts] = {};
    bool present[16] = {};
    for (int part = 0; part < parts; ++part)
        for (int colour = 0; colour < 16; ++colour) {
            partPixels[part] += counts.pixels[part][colour];
            present[colour] |= counts.pixels[part][colour] > 0;
        }
    // Only colours under the cell can win: the pairs are tried over those, in order.
    int colours[16], colourCount = 0, backgrounds[16], backgroundCount = 0;
    for (int colour = 0; colour < 16; ++colour) {
        if (present[colour]) colours[colourCount++] = colour;
        if ((present[colour] || colour == 0) && colour < backgroundColours) backgrounds[backgroundCount++] = colour;
    }
    // A foreground whose best case cannot beat the best pair so far is passed over.
    int mostOfABackground[maxParts] = {};
    for (int part = 0; part < parts; ++part)
        for (int b = 0; b < backgroundCount; ++b)
            if (counts.pixels[part][backgrounds[b]] > mostOfABackground[part])
                mostOfABackground[part] = counts.pixels[part][backgrounds[b]];
    Choice best{0, 0, 0, 1 << 30};
    for (int f = 0; f < colourCount; ++f) {
        int fg = colours[f];
        int fewest = 0;
        for (int part = 0; part < parts; ++part) {
            int inFg = counts.pixels[part][fg];
            fewest += partPixels[part] - (inFg > mostOfABackground[part] ? inFg : mostOfABackground[part]);
        }
        if (fewest >= best.mismatched) continue;
        for (int b = 0; b < backgroundCount; ++b) {
            int bg = backgrounds[b];
            Choice tried{0, fg, bg, 0};
            for (int part = 0; part < parts; ++part) {
                int inFg = counts.pixels[part][fg], inBg = counts.pixels[part][bg];
                if (inFg > inBg) tried.pattern |= 1 << part;
                tried.mismatched += partPixels[part] - (inFg > inBg ? inFg : inBg);
            }
            if (tried.mismatched < best.mismatched) best = tried;
        }
    }
    return best;
}

int mostPixels(const uint8_t (&pixels)[16]) {
    int most = 0;
    for (int colour = 1; colour < 16; ++colour)
        if (pixels[colour] > pixels[most]) most = colour;
    return most;
}

// Half blocks, the usual glyphs, at once: each half in its majority colour,
// the fewest mismatched pixels there are, wherever one of the two colours can
// be the background; the full search only where neither can.
Choice halfBlockChoice(const PartCounts& counts, int backgroundColours) {
    int upper = mostPixels(counts.pixels[0]), lower = mostPixels(counts.pixels[1]);
    if (upper == lower) return Choice{3, upper, upper, 0};
    if (lower < backgroundColours) return Choice{1, upper, lower, 0};
    if (upper < backgroundColours) return Choice{2, lower, upper, 0};
    return bestChoice(counts, 2, backgroundColours);
}

int partsSet(int pattern) {
    int count = 0;
    for (; pattern != 0; pattern >>= 1) count += pattern & 1;
    return count;
}

// One look, one record: a solid cell is a blank where its colour can be a
// background; an area glyph keeps its top-left part in the foreground and
// braille draws the fewer parts as dots, where swapping the colours can.
BlockCell finishedCell(Choice choice, BlockGlyphs glyphs, int parts, int backgroundColours) {
    int full = (1 << parts) - 1;
    if (choice.pattern == full && choice.foreground < backgroundColours) {
        choice.pattern = 0;
        choice.background = choice.foreground;
    }
    if (choice.pattern == 0) choice.foreground = choice.background;
    if (choice.pattern == full && glyphs != brailleDots) choice.background = 0;
    bool swap = choice.pattern != 0 && choice.foreground < backgroundColours &&
                (glyphs == brailleDots ? 2 * partsSet(choice.pattern) > parts : (choice.pattern & 1) == 0);
    if (swap) {
        choice.pattern ^= full;
        int colour = choice.foreground;
        choice.foreground = choice.background;
        choice.background = colour;
    }
    // Braille's dots are not areas, and whole cells have no other glyph.
    bool swappable = choice.foreground < backgroundColours && glyphs != brailleDots && glyphs != wholeCells;
    return BlockCell{glyphOf(glyphs, choice.pattern), static_cast<uint8_t>(choice.foreground),
                     static_cast<uint8_t>(choice.background), swappable ? glyphOf(glyphs, choice.pattern ^ full) : 0};
}

// Each cell's eight pixels of a frame row are compared at once.
void findChangedCells(const FramePixels& frame, const FramePixels& shown, int row, int cellRows,
                      bool (&changed)[screenColumns]) {
    memset(changed, 0, sizeof changed);
    for (int y = partRowTop(row, 1, cellRows); y < partRowTop(row + 1, 1, cellRows); ++y) {
        if (memcmp(frame[y], shown[y], graphicsWidth) == 0) continue;
        for (int column = 0; column < screenColumns; ++column) {
            uint64_t now, before;
            memcpy(&now, frame[y] + column * cellPixelWidth, sizeof now);
            memcpy(&before, shown[y] + column * cellPixelWidth, sizeof before);
            changed[column] |= now != before;
        }
    }
}

}  // namespace

void presentBlocks(const FramePixels& frame, const FramePixels& shown, BlockGlyphs glyphs, int backgroundColours,
                   BlockScreen& cells) {
    presentBlocksInRows(frame, shown, glyphs, backgroundColours, screenRows, cells);
}

void presentBlocksInRows(const FramePixels& frame, const FramePixels& shown, BlockGlyphs glyphs, int backgroundColours,
                         int cellRows, BlockScreen& cells) {
    PartGrid grid = partGrids[glyphs];
    int parts = grid.columns * grid.rows;
    backgroundColours = backgroundColours < 16 ? 8 : 16;
    PartCounts counts[screenColumns];
    for (int row = 0; row < cellRows; ++row) {
        bool changed[screenColumns];
        findChangedCells(frame, shown, row, cellRows, changed);
        if (memchr(changed, true, sizeof changed) == nullptr) continue;
        countCellRow(frame, row, cellRows, grid, changed, counts);
        if (grid.backgroundsOnly) foldToBackgrounds(counts, backgroundColours);
        for (int column = 0; column < screenColumns; ++column) {
            if (!changed[column]) continue;
            Choice choice = glyphs == halfBlocks ? halfBlockChoice(counts[column], backgroundColours)
                                                 : bestChoice(counts[column], parts, backgroundColours);
            cells[row][column] = finishedCell(choice, glyphs, parts, backgroundColours);
        }
    }
}
