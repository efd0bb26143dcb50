#include "blocks.h"

#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bitcount.h"

namespace {

// A cell's pixels of a frame row are one 64-bit word.
enum { cellPixelWidth = graphicsWidth / screenColumns };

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

typedef uint8_t ColourCounts[16];  // frame pixels of each colour under a part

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

// Where each frame pixel is counted: the counts of frame row y begin at
// rowCounts[y] (its cell row's first cell, the part row's first part), and
// those of pixel x of the row pixelCounts[x] bytes further.
struct PartLayout {
    PartGrid grid;
    int parts;
    int rowTop[screenRows + 1];  // the first frame row of each row of cells, and the end
    int rowCounts[graphicsHeight];
    uint16_t pixelCounts[graphicsWidth];
};

void layParts(PartLayout& layout, BlockGlyphs glyphs, int cellRows) {
    PartGrid grid = partGrids[glyphs];
    layout.grid = grid;
    layout.parts = grid.columns * grid.rows;
    for (int row = 0; row <= cellRows; ++row) layout.rowTop[row] = partRowTop(row, 1, cellRows);
    for (int partRow = 0; partRow < cellRows * grid.rows; ++partRow) {
        int row = partRow / grid.rows;
        for (int y = partRowTop(partRow, grid.rows, cellRows); y < partRowTop(partRow + 1, grid.rows, cellRows); ++y)
            layout.rowCounts[y] = row * screenColumns * layout.parts + partRow % grid.rows * grid.columns;
    }
    for (int x = 0; x < graphicsWidth; ++x)
        layout.pixelCounts[x] = static_cast<uint16_t>(
            (x / cellPixelWidth * layout.parts + x % cellPixelWidth * grid.columns / cellPixelWidth) * 16);
}

// Called with a constant count, so that the loop unrolls: most of a count's
// cost in the full fan, where few cells are of one colour.
inline void countPixels(ColourCounts& pixels, const uint8_t* line, int count) {
    for (int x = 0; x < count; ++x) ++pixels[line[x]];
}

// A row of cells afresh; eight pixels of one colour are counted at once.
void countRow(const FramePixels& frame, const PartLayout& layout, int row, BlockCounts& counts) {
    memset(counts.pixels[row * screenColumns * layout.parts], 0, screenColumns * layout.parts * sizeof(ColourCounts));
    int halves = layout.grid.columns;
    for (int y = layout.rowTop[row]; y < layout.rowTop[row + 1]; ++y) {
        const uint8_t* line = frame[y];
        ColourCounts* pixels = counts.pixels + layout.rowCounts[y];
        for (int column = 0; column < screenColumns; ++column, line += cellPixelWidth, pixels += layout.parts) {
            uint64_t eight;
            memcpy(&eight, line, sizeof eight);
            if (eight == line[0] * 0x0101010101010101ull) {
                for (int part = 0; part < halves; ++part)
                    pixels[part][line[0]] = static_cast<uint8_t>(pixels[part][line[0]] + cellPixelWidth / halves);
            } else if (halves == 1) {
                countPixels(pixels[0], line, cellPixelWidth);
            } else {
                countPixels(pixels[0], line, cellPixelWidth / 2);
                countPixels(pixels[1], line + cellPixelWidth / 2, cellPixelWidth / 2);
            }
        }
    }
}

enum { stretch = 64 };  // pixels whose changes are gathered into one mask

#if defined(__SSE2__)
// Bit n set where pixel n of the stretch differs: sixteen compared at once.
inline uint64_t changedPixelsOf(const uint8_t* now, const uint8_t* before) {
    uint64_t same = 0;
    for (int i = 0; i < stretch; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(now + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + i));
        same |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)))} << i;
    }
    return ~same;
}
#else
// Bit n set where pixel n of the stretch differs: a word's bit 7 of each
// differing byte (no carry crosses a byte), gathered into its low byte.
inline uint64_t changedPixelsOf(const uint8_t* now, const uint8_t* before) {
    uint64_t changed = 0;
    for (int word = 0; word < stretch / 8; ++word) {
        uint64_t a, b;
        memcpy(&a, now + 8 * word, sizeof a);
        memcpy(&b, before + 8 * word, sizeof b);
        uint64_t x = a ^ b;
        uint64_t high = (((x & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | x) & 0x8080808080808080ull;
        changed |= ((high >> 7) * 0x0102040810204080ull >> 56) << 8 * word;
    }
    return changed;
}
#endif

enum {
    stretchesInARow = graphicsWidth / stretch,
    cellsInAStretch = stretch / cellPixelWidth,
    mostRowsOfACell = graphicsHeight / (screenRows - 1) + 1,
};

// Each changed pixel's count moved from its old colour to its new, from
// the masks of the changed pixels: only those cost a step. False at the
// first pixel of no colour in 'shown': the counts are then not the frame's.
// Out of line, as inlined its loop loses registers to the choices' and runs
// a third slower.
__attribute__((noinline)) bool moveCounts(const FramePixels& frame, const FramePixels& shown, const PartLayout& layout,
                                          int row, const uint64_t (*changed)[stretchesInARow], BlockCounts& counts) {
    for (int y = layout.rowTop[row]; y < layout.rowTop[row + 1]; ++y, ++changed) {
        uint8_t* rowCounts = counts.pixels[layout.rowCounts[y]];
        for (int s = 0; s < stretchesInARow; ++s)
            for (uint64_t mask = (*changed)[s]; mask != 0; mask &= mask - 1) {
                int x = s * stretch + __builtin_ctzll(mask);
                unsigned from = shown[y][x], to = frame[y][x];  // both read before a count is written
                if (from >= 16) return false;
                uint8_t* part = rowCounts + layout.pixelCounts[x];
                --part[from];
                ++part[to];
            }
    }
    return true;
}

// Brings a row of cells' counts and pixels in 'shown' up to the frame, the
// changed pixels found a stretch at a time without a branch: their counts
// moved where at most half of the row's pixels changed, else (and where
// 'shown' held pixels of no colour) the row counted afresh, which then
// costs less. The cells with a changed pixel are marked.
void followChanges(const FramePixels& frame, FramePixels& shown, const PartLayout& layout, int row,
                   BlockCounts& counts, bool (&changedInRow)[screenColumns]) {
    uint64_t changed[mostRowsOfACell][stretchesInARow];
    int top = layout.rowTop[row], bottom = layout.rowTop[row + 1], changedPixels = 0;
    for (int y = top; y < bottom; ++y)
        for (int s = 0; s < stretchesInARow; ++s) {
            changed[y - top][s] = changedPixelsOf(frame[y] + s * stretch, shown[y] + s * stretch);
            changedPixels += bitsSet(changed[y - top][s]);
        }
    if (changedPixels == 0) return;
    bool few = 2 * changedPixels <= (bottom - top) * graphicsWidth;
    if (!few || !moveCounts(frame, shown, layout, row, changed, counts)) countRow(frame, layout, row, counts);
    uint64_t anyChanged[stretchesInARow] = {};
    for (int y = top; y < bottom; ++y)
        for (int s = 0; s < stretchesInARow; ++s) {
            if (changed[y - top][s] == 0) continue;
            anyChanged[s] |= changed[y - top][s];
            memcpy(shown[y] + s * stretch, frame[y] + s * stretch, stretch);
        }
    for (int column = 0; column < screenColumns; ++column)
        changedInRow[column] =
            (anyChanged[column / cellsInAStretch] >> column % cellsInAStretch * cellPixelWidth & 0xFF) != 0;
}

// Bright colours as their dark twins (dark grey as black), as a colour
// card's attribute without its intensity bit.
const ColourCounts* foldedToBackgrounds(const ColourCounts& pixels, int backgroundColours, ColourCounts& folded) {
    memcpy(folded, pixels, sizeof folded);
    for (int colour = backgroundColours; colour < 16; ++colour) {
        folded[colour - 8] = static_cast<uint8_t>(folded[colour - 8] + folded[colour]);
        folded[colour] = 0;
    }
    return &folded;
}

Choice bestChoice(const ColourCounts* counts, int parts, int backgroundColours) {
    int partPixels[maxBlockParts] = {};
    bool present[16] = {};
    for (int part = 0; part < parts; ++part)
        for (int colour = 0; colour < 16; ++colour) {
            partPixels[part] += counts[part][colour];
            present[colour] |= counts[part][colour] > 0;
        }
    // Only colours under the cell can win: the pairs are tried over those, in order.
    int colours[16], colourCount = 0, backgrounds[16], backgroundCount = 0;
    for (int colour = 0; colour < 16; ++colour) {
        if (present[colour]) colours[colourCount++] = colour;
        if ((present[colour] || colour == 0) && colour < backgroundColours) backgrounds[backgroundCount++] = colour;
    }
    // A foreground whose best case cannot beat the best pair so far is passed over.
    int mostOfABackground[maxBlockParts] = {};
    for (int part = 0; part < parts; ++part)
        for (int b = 0; b < backgroundCount; ++b)
            if (counts[part][backgrounds[b]] > mostOfABackground[part])
                mostOfABackground[part] = counts[part][backgrounds[b]];
    Choice best{0, 0, 0, 1 << 30};
    for (int f = 0; f < colourCount; ++f) {
        int fg = colours[f];
        int fewest = 0;
        for (int part = 0; part < parts; ++part) {
            int inFg = counts[part][fg];
            fewest += partPixels[part] - (inFg > mostOfABackground[part] ? inFg : mostOfABackground[part]);
        }
        if (fewest >= best.mismatched) continue;
        for (int b = 0; b < backgroundCount; ++b) {
            int bg = backgrounds[b];
            Choice tried{0, fg, bg, 0};
            for (int part = 0; part < parts; ++part) {
                int inFg = counts[part][fg], inBg = counts[part][bg];
                if (inFg > inBg) tried.pattern |= 1 << part;
                tried.mismatched += partPixels[part] - (inFg > inBg ? inFg : inBg);
            }
            if (tried.mismatched < best.mismatched) best = tried;
        }
    }
    return best;
}

// The colour of the most pixels, the lowest of a tie.
#if defined(__SSE2__)
int mostPixels(const ColourCounts& pixels) {
    __m128i counts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    __m128i most = _mm_max_epu8(counts, _mm_srli_si128(counts, 8));
    most = _mm_max_epu8(most, _mm_srli_si128(most, 4));
    most = _mm_max_epu8(most, _mm_srli_si128(most, 2));
    most = _mm_max_epu8(most, _mm_srli_si128(most, 1));
    __m128i everywhere = _mm_set1_epi8(static_cast<char>(_mm_cvtsi128_si32(most)));
    return __builtin_ctz(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(counts, everywhere))));
}
#else
int mostPixels(const ColourCounts& pixels) {
    int most = 0, mostCount = pixels[0];  // held beside the colour, so that each step waits on no load
    for (int colour = 1; colour < 16; ++colour)
        if (pixels[colour] > mostCount) {
            most = colour;
            mostCount = pixels[colour];
        }
    return most;
}
#endif

// Half blocks, the usual glyphs, at once: each half in its majority colour,
// the fewest mismatched pixels there are, wherever one of the two colours can
// be the background; the full search only where neither can.
Choice halfBlockChoice(const ColourCounts* counts, int backgroundColours) {
    int upper = mostPixels(counts[0]), lower = mostPixels(counts[1]);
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

}  // namespace

void presentBlocks(const FramePixels& frame, FramePixels& shown, BlockGlyphs glyphs, int backgroundColours,
                   int cellRows, BlockCounts& counts, BlockScreen& cells) {
    backgroundColours = backgroundColours < 16 ? 8 : 16;
    PartLayout layout;
    layParts(layout, glyphs, cellRows);
    bool changed[screenRows][screenColumns] = {};
    bool counted = counts.cellRows == cellRows && counts.glyphs == glyphs &&
                   counts.backgroundColours == backgroundColours;
    if (counted) {
        for (int row = 0; row < cellRows; ++row) followChanges(frame, shown, layout, row, counts, changed[row]);
    } else {
        memcpy(shown, frame, sizeof shown);
        for (int row = 0; row < cellRows; ++row) countRow(frame, layout, row, counts);
        counts.glyphs = glyphs;
        counts.backgroundColours = backgroundColours;
        counts.cellRows = cellRows;
        memset(changed, true, sizeof changed);
    }
    for (int row = 0; row < cellRows; ++row)
        for (int column = 0; column < screenColumns; ++column) {
            if (!changed[row][column]) continue;
            const ColourCounts* pixels = counts.pixels + (row * screenColumns + column) * layout.parts;
            ColourCounts folded;
            if (layout.grid.backgroundsOnly) pixels = foldedToBackgrounds(*pixels, backgroundColours, folded);
            Choice choice = glyphs == halfBlocks ? halfBlockChoice(pixels, backgroundColours)
                                                 : bestChoice(pixels, layout.parts, backgroundColours);
            cells[row][column] = finishedCell(choice, glyphs, layout.parts, backgroundColours);
        }
}
