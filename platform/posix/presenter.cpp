#include "presenter.h"

#include <string.h>
#include <term.h>

#include "../memory/codepage.h"
#include "colours.h"

enum { longestGap = 8 };

size_t glyphBytes(uint8_t glyph, char* out) { return encodeUtf8(codePage437[glyph], out); }

void forgetShownScreen(ShownScreen& shown) {
    memset(shown.known, 0, sizeof shown.known);
    shown.mustClear = true;
    shown.colourKnown = false;
    shown.colour = 0;
    shown.row = 0;
    shown.column = 0;
    shown.cursorShown = -1;
}

static bool sameCell(const Cell& a, const Cell& b) { return a.glyph == b.glyph && a.colour == b.colour; }

static bool cellDue(const Cell (&wanted)[screenRows][screenColumns], const ShownScreen& shown, int r, int c) {
    return !shown.known[r][c] || !sameCell(shown.cells[r][c], wanted[r][c]);
}

// A terminal that wraps at once would scroll after its bottom right cell;
// a row below the terminal's last is not written at all. r is the
// terminal's row.
static bool cellWritable(const TerminalCapabilities& caps, int r, int c) {
    bool lastCell = r == caps.height - 1 && c == caps.width - 1;
    return r < caps.height && !(lastCell && caps.autoMargins && !caps.lateWrap);
}

// The cell rows the terminal shows.
static int lastRowShown(const ShownScreen& shown, const TerminalCapabilities& caps) {
    return shown.top + caps.height < screenRows ? shown.top + caps.height : screenRows;
}

static void clearTerminal(ShownScreen& shown, const TerminalCapabilities& caps, Text& out) {
    appendCapability(out, caps.attributesOff);
    shown.colourKnown = false;
    if (caps.clearAll != nullptr) {
        appendZeroEnded(out, caps.clearAll);
        shown.row = 1;
        shown.column = 1;
    }
    memset(shown.known, 0, sizeof shown.known);
    shown.mustClear = false;
}

// Rewriting a few known cells of the current colour is often shorter than
// addressing the cursor past them.
struct Gap {
    size_t length;
    char bytes[longestGap * 3];
};

static size_t gapBytes(const ShownScreen& shown, int r, int c, Gap& gap) {
    gap.length = 0;
    if (shown.row != r + 1 || shown.column < 1 || shown.column > c || c + 1 - shown.column > longestGap)
        return size_t(-1);
    if (!shown.colourKnown) return size_t(-1);
    for (int k = shown.column - 1; k < c; ++k) {
        if (!shown.known[r][k] || shown.cells[r][k].colour != shown.colour) return size_t(-1);
        gap.length += glyphBytes(shown.cells[r][k].glyph, gap.bytes + gap.length);
    }
    return gap.length;
}

struct Address {
    uint8_t length;  // 0: not expanded yet
    char bytes[31];
};

struct AddressBytes {
    const char* bytes;
    size_t length;
};

// A frame of blocks moves the cursor hundreds of times: the expansions are
// kept. One too long to keep is terminfo's own until its next expansion.
static AddressBytes cursorAddress(const TerminalCapabilities& caps, int r, int c) {
    static const char* expandedFor = nullptr;
    static Address addresses[screenRows][screenColumns];
    if (expandedFor != caps.cursorAddress) {
        expandedFor = caps.cursorAddress;
        memset(addresses, 0, sizeof addresses);
    }
    Address& address = addresses[r][c];
    if (address.length == 0) {
        const char* expanded = tiparm(caps.cursorAddress, r, c);
        size_t length = expanded != nullptr ? strlen(expanded) : 0;
        if (length == 0 || length > sizeof address.bytes) return AddressBytes{length > 0 ? expanded : "", length};
        memcpy(address.bytes, expanded, length);
        address.length = static_cast<uint8_t>(length);
    }
    return AddressBytes{address.bytes, address.length};
}

static void moveTo(int r, int c, ShownScreen& shown, const TerminalCapabilities& caps, Text& out) {
    if (shown.row == r + 1 && shown.column == c + 1) return;
    Gap gap;
    size_t viaGap = gapBytes(shown, r, c, gap);
    AddressBytes address = cursorAddress(caps, r - shown.top, c);
    if (viaGap <= address.length) {
        appendBytes(out, gap.bytes, gap.length);
    } else {
        appendBytes(out, address.bytes, address.length);
    }
    shown.row = r + 1;
    shown.column = c + 1;
}

static void writeCell(const Cell& cell, int r, int c, ShownScreen& shown, const TerminalCapabilities& caps,
                      Text& out) {
    moveTo(r, c, shown, caps, out);
    appendColourChange(out, caps, cell.colour, shown.colour, shown.colourKnown);
    shown.colour = cell.colour;
    shown.colourKnown = true;
    char bytes[4];
    appendBytes(out, bytes, glyphBytes(cell.glyph, bytes));
    shown.cells[r][c] = cell;
    shown.known[r][c] = true;
    if (c + 1 < screenColumns) {
        shown.column = c + 2;
    } else {
        shown.row = 0;  // behind the last column: the terminal may or may not have wrapped
        shown.column = 0;
    }
}

// A run of blanks of one colour from column c on: erased in one sequence
// where that is shorter than writing the blanks. The cursor stays put.
static int blankRun(const Cell (&wanted)[screenRows][screenColumns], const ShownScreen& shown,
                    const TerminalCapabilities& caps, int r, int c) {
    const Cell& first = wanted[r][c];
    if (caps.eraseCells == nullptr || first.glyph != ' ' || caps.depth == noColours) return 0;
    int end = c;
    while (end < screenColumns && sameCell(wanted[r][end], first)) ++end;
    int count = end - c;
    size_t cost = strlen(tiparm(caps.eraseCells, count));
    bool nextDue = end < screenColumns && cellDue(wanted, shown, r, end);
    if (nextDue) cost += cursorAddress(caps, r - shown.top, end).length;
    return size_t(count) > cost ? count : 0;
}

static void eraseRun(const Cell& blank, int r, int c, int count, ShownScreen& shown, const TerminalCapabilities& caps,
                     Text& out) {
    moveTo(r, c, shown, caps, out);
    appendColourChange(out, caps, blank.colour, shown.colour, shown.colourKnown);
    shown.colour = blank.colour;
    shown.colourKnown = true;
    appendZeroEnded(out, tiparm(caps.eraseCells, count));
    for (int k = c; k < c + count; ++k) {
        shown.cells[r][k] = blank;
        shown.known[r][k] = true;
    }
}

static void setCursorShown(bool visible, ShownScreen& shown, const TerminalCapabilities& caps, Text& out) {
    if (shown.cursorShown == (visible ? 1 : 0)) return;
    appendCapability(out, visible ? caps.showCursor : caps.hideCursor);
    shown.cursorShown = visible ? 1 : 0;
}

void presentCells(const Cell (&wanted)[screenRows][screenColumns], const CursorWish& cursor, ShownScreen& shown,
                  const TerminalCapabilities& caps, Text& out) {
    if (shown.mustClear) clearTerminal(shown, caps, out);
    bool hidden = false;
    int last = lastRowShown(shown, caps);
    for (int r = shown.top; r < last; ++r) {
        for (int c = 0; c < screenColumns; ++c) {
            if (!cellDue(wanted, shown, r, c)) continue;
            int blanks = blankRun(wanted, shown, caps, r, c);
            if (blanks == 0 && !cellWritable(caps, r - shown.top, c)) continue;
            if (!hidden) setCursorShown(false, shown, caps, out);  // no cursor flying over the drawing
            hidden = true;
            if (blanks > 0) {
                eraseRun(wanted[r][c], r, c, blanks, shown, caps, out);
                c += blanks - 1;
                continue;
            }
            writeCell(wanted[r][c], r, c, shown, caps, out);
        }
    }
    if (!cursor.visible || cursor.row - 1 < shown.top || cursor.row > last) {
        setCursorShown(false, shown, caps, out);
        return;
    }
    int column = cursor.column > screenColumns ? screenColumns : cursor.column;
    moveTo(cursor.row - 1, column - 1, shown, caps, out);
    setCursorShown(true, shown, caps, out);
}

static bool sameBlock(const BlockCell& a, const BlockCell& b) {
    return a.codePoint == b.codePoint && a.foreground == b.foreground && a.background == b.background;
}

void presentBlockCells(const BlockScreen& wanted, BlockScreen& shownBlocks, bool& blocksShown, ShownScreen& shown,
                       const TerminalCapabilities& caps, Text& out) {
    int last = lastRowShown(shown, caps);
    for (int r = shown.top; r < last; ++r) {
        for (int c = 0; c < screenColumns; ++c) {
            const BlockCell& cell = wanted[r][c];
            if ((blocksShown && sameBlock(cell, shownBlocks[r][c])) || !cellWritable(caps, r - shown.top, c)) continue;
            moveTo(r, c, shown, caps, out);
            uint8_t colour = static_cast<uint8_t>(cell.background << 4 | cell.foreground);
            appendColourChange(out, caps, colour, shown.colour, shown.colourKnown);
            shown.colour = colour;
            shown.colourKnown = true;
            char bytes[4];
            appendBytes(out, bytes, encodeUtf8(cell.codePoint, bytes));
            shownBlocks[r][c] = cell;
            shown.column = c + 2;
            if (c + 1 == screenColumns) shown.row = shown.column = 0;
        }
    }
    blocksShown = true;
}

void placeCursorForWriting(const CursorWish& cursor, ShownScreen& shown, const TerminalCapabilities& caps,
                           Text& out) {
    int r = cursor.row - 1;
    if (cursor.column <= screenColumns) {
        moveTo(r, cursor.column - 1, shown, caps, out);
        return;
    }
    // Writing the last cell again leaves the terminal's cursor behind it.
    int c = screenColumns - 1;
    if (shown.known[r][c] && cellWritable(caps, r - shown.top, c)) {
        writeCell(shown.cells[r][c], r, c, shown, caps, out);
        return;
    }
    moveTo(r, c, shown, caps, out);
}
