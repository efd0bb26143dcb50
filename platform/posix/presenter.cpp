#include "presenter.h"

#include <stdio.h>
#include <string.h>
#include <term.h>

#include "../memory/codepage.h"
#include "colours.h"

enum { longestGap = 8 };
// A repeat ends before the last two columns: some terminals (libvterm 0.1)
// put the cell after a repeat that ends in column 79 one cell too far.
enum { lastRepeatedColumn = screenColumns - 2 };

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

// A blank shows its background alone: its foreground cannot be seen.
static bool sameLook(const Cell& a, const Cell& b) {
    if (a.glyph != b.glyph) return false;
    return a.glyph == ' ' ? (a.colour >> 4) == (b.colour >> 4) : a.colour == b.colour;
}

static bool cellDue(const Cell (&wanted)[screenRows][screenColumns], const ShownScreen& shown, int r, int c) {
    return !shown.known[r][c] || !sameLook(shown.cells[r][c], wanted[r][c]);
}

// The colour a cell is written in: a blank keeps the foreground shown.
static uint8_t writtenColour(const Cell& cell, const ShownScreen& shown) {
    if (cell.glyph != ' ' || !shown.colourKnown) return cell.colour;
    return static_cast<uint8_t>((cell.colour & 0xF0) | (shown.colour & 0x0F));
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
        const Cell& cell = shown.cells[r][k];
        if (!shown.known[r][k] || writtenColour(cell, shown) != shown.colour) return size_t(-1);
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

// ESC [ row ; column H, counted from 1.
static size_t ansiAddress(int r, int c, char (&bytes)[12]) {
    size_t length = 0;
    bytes[length++] = '\x1b';
    bytes[length++] = '[';
    if (r + 1 >= 10) bytes[length++] = static_cast<char>('0' + (r + 1) / 10);
    bytes[length++] = static_cast<char>('0' + (r + 1) % 10);
    bytes[length++] = ';';
    if (c + 1 >= 100) bytes[length++] = static_cast<char>('0' + (c + 1) / 100);
    if (c + 1 >= 10) bytes[length++] = static_cast<char>('0' + (c + 1) / 10 % 10);
    bytes[length++] = static_cast<char>('0' + (c + 1) % 10);
    bytes[length++] = 'H';
    return length;
}

static bool expandsAsAnsi(const char* capability, int r, int c) {
    char bytes[12];
    size_t length = ansiAddress(r, c, bytes);
    const char* expanded = tiparm(capability, r, c);
    return expanded != nullptr && strlen(expanded) == length && memcmp(expanded, bytes, length) == 0;
}

// A frame of blocks moves the cursor hundreds of times. Where the terminal
// addresses it in the usual form (nearly all do), the bytes are made on the
// spot: a table of them, scattered over memory a frame's pixels push out of
// the cache, costs a cache miss a move. Otherwise the expansions are kept;
// one too long to keep is terminfo's own until its next expansion.
static AddressBytes cursorAddress(const TerminalCapabilities& caps, int r, int c) {
    static const char* expandedFor = nullptr;
    static bool ansi;
    static char made[12];
    static Address addresses[screenRows][screenColumns];
    if (expandedFor != caps.cursorAddress) {
        expandedFor = caps.cursorAddress;
        ansi = expandsAsAnsi(caps.cursorAddress, 0, 0) && expandsAsAnsi(caps.cursorAddress, 8, 9) &&
               expandsAsAnsi(caps.cursorAddress, screenRows - 1, screenColumns - 1);
        memset(addresses, 0, sizeof addresses);
    }
    if (ansi) return AddressBytes{made, ansiAddress(r, c, made)};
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

static void setColour(uint8_t colour, ShownScreen& shown, const TerminalCapabilities& caps, Text& out) {
    appendColourChange(out, caps, colour, shown.colour, shown.colourKnown);
    shown.colour = colour;
    shown.colourKnown = true;
}

// The colour of the blank most of the shown rows' blanks have the
// background of; false where there is no blank.
static bool commonBlank(const Cell (&wanted)[screenRows][screenColumns], int top, int last, Cell& blank) {
    int counts[16] = {};
    const Cell* first[16] = {};
    for (int r = top; r < last; ++r)
        for (const Cell& cell : wanted[r]) {
            if (cell.glyph != ' ') continue;
            int background = cell.colour >> 4;
            if (counts[background]++ == 0) first[background] = &cell;
        }
    int most = 0;
    for (int b = 1; b < 16; ++b)
        if (counts[b] > counts[most]) most = b;
    if (counts[most] == 0) return false;
    blank = *first[most];
    return true;
}

// Where erasing takes the current background (bce), the clear is made in
// the background of most blanks, and those are then drawn already.
static void clearTerminal(const Cell (&wanted)[screenRows][screenColumns], ShownScreen& shown,
                          const TerminalCapabilities& caps, Text& out) {
    memset(shown.known, 0, sizeof shown.known);
    shown.mustClear = false;
    shown.colourKnown = false;
    int last = lastRowShown(shown, caps);
    Cell blank;
    bool inColour = caps.clearAll != nullptr && caps.eraseCells != nullptr && caps.depth != noColours &&
                    commonBlank(wanted, shown.top, last, blank);
    if (inColour) {
        setColour(blank.colour, shown, caps, out);
    } else {
        appendCapability(out, caps.attributesOff);
    }
    if (caps.clearAll == nullptr) return;
    appendZeroEnded(out, caps.clearAll);
    shown.row = 1;
    shown.column = 1;
    if (!inColour) return;
    for (int r = shown.top; r < last; ++r)
        for (int c = 0; c < screenColumns; ++c) {
            shown.cells[r][c] = blank;
            shown.known[r][c] = true;
        }
}

// The last glyph written repeated count times more (CSI n b).
static size_t repeatSequence(int count, char (&sequence)[16]) {
    return size_t(snprintf(sequence, sizeof sequence, "\x1b[%db", count));
}

static size_t repeatLength(int count) {
    char sequence[16];
    return repeatSequence(count, sequence);
}

// The cursor behind the last cell written, column c.
static void cursorBehind(int c, ShownScreen& shown) {
    if (c + 1 < screenColumns) {
        shown.column = c + 2;
    } else {
        shown.row = 0;  // behind the last column: the terminal may or may not have wrapped
        shown.column = 0;
    }
}

// The cells shown hold the colours written, a blank's kept foreground included.
static void writeCell(const Cell& cell, int r, int c, ShownScreen& shown, const TerminalCapabilities& caps,
                      Text& out, bool exact = false) {
    moveTo(r, c, shown, caps, out);
    setColour(exact ? cell.colour : writtenColour(cell, shown), shown, caps, out);
    char bytes[4];
    appendBytes(out, bytes, glyphBytes(cell.glyph, bytes));
    shown.cells[r][c] = Cell{cell.glyph, shown.colour};
    shown.known[r][c] = true;
    cursorBehind(c, shown);
}

// The run of one glyph and colour from column c on, as long as it is
// shorter to repeat the glyph than to write it again; 1 where it is not.
static int repeatRun(const Cell (&wanted)[screenRows][screenColumns], const ShownScreen& shown,
                     const TerminalCapabilities& caps, int r, int c) {
    if (!caps.repeatsGlyphs) return 1;
    const Cell& first = wanted[r][c];
    int end = c + 1;
    while (end < lastRepeatedColumn && sameLook(wanted[r][end], first) && cellWritable(caps, r - shown.top, end)) ++end;
    char glyph[4];
    size_t glyphLength = glyphBytes(first.glyph, glyph);
    return glyphLength * size_t(end - c - 1) > repeatLength(end - c - 1) ? end - c : 1;
}

// The glyph just written at column c - 1 again, count times.
static void repeatCell(const Cell& cell, int r, int c, int count, ShownScreen& shown, Text& out) {
    char repeat[16];
    appendBytes(out, repeat, repeatSequence(count, repeat));
    for (int k = c; k < c + count; ++k) {
        shown.cells[r][k] = Cell{cell.glyph, shown.colour};
        shown.known[r][k] = true;
    }
    cursorBehind(c + count - 1, shown);
}

// A run of blanks of one colour from column c on: erased in one sequence
// where that is shorter than writing the blanks. The cursor stays put.
static int blankRun(const Cell (&wanted)[screenRows][screenColumns], const ShownScreen& shown,
                    const TerminalCapabilities& caps, int r, int c) {
    const Cell& first = wanted[r][c];
    if (caps.eraseCells == nullptr || first.glyph != ' ' || caps.depth == noColours) return 0;
    int end = c;
    while (end < screenColumns && sameLook(wanted[r][end], first)) ++end;
    int count = end - c;
    size_t cost = strlen(tiparm(caps.eraseCells, count));
    bool nextDue = end < screenColumns && cellDue(wanted, shown, r, end);
    if (nextDue) cost += cursorAddress(caps, r - shown.top, end).length;
    // Repeated, the blanks leave the cursor behind them.
    if (caps.repeatsGlyphs && count > 1 && 1 + repeatLength(count - 1) <= cost) return 0;
    return size_t(count) > cost ? count : 0;
}

static void eraseRun(const Cell& blank, int r, int c, int count, ShownScreen& shown, const TerminalCapabilities& caps,
                     Text& out) {
    moveTo(r, c, shown, caps, out);
    setColour(writtenColour(blank, shown), shown, caps, out);
    appendZeroEnded(out, tiparm(caps.eraseCells, count));
    for (int k = c; k < c + count; ++k) {
        shown.cells[r][k] = Cell{' ', shown.colour};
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
    if (shown.mustClear) clearTerminal(wanted, shown, caps, out);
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
            int repeated = repeatRun(wanted, shown, caps, r, c);
            writeCell(wanted[r][c], r, c, shown, caps, out);
            if (repeated > 1) repeatCell(wanted[r][c], r, c + 1, repeated - 1, shown, out);
            c += repeated - 1;
        }
    }
    if (!cursor.visible || cursor.row - 1 < shown.top || cursor.row > last) {
        setCursorShown(false, shown, caps, out);
        return;
    }
    int column = cursor.column > screenColumns ? screenColumns : cursor.column;
    // The cursor shows its cell's foreground, a blank's too.
    int r = cursor.row - 1, c = column - 1;
    if (shown.known[r][c] && shown.cells[r][c].colour != wanted[r][c].colour && cellWritable(caps, r - shown.top, c))
        writeCell(wanted[r][c], r, c, shown, caps, out, true);
    moveTo(r, c, shown, caps, out);
    setCursorShown(true, shown, caps, out);
}

static bool sameBlock(const BlockCell& a, const BlockCell& b) {
    return a.codePoint == b.codePoint && a.foreground == b.foreground && a.background == b.background;
}

static uint8_t blockColour(const BlockCell& cell) { return static_cast<uint8_t>(cell.background << 4 | cell.foreground); }

// A blank shows no foreground and a full block no background: those keep
// the colour shown.
static BlockCell withUnseenColourKept(BlockCell cell, const ShownScreen& shown) {
    if (!shown.colourKnown) return cell;
    if (cell.codePoint == ' ') cell.foreground = shown.colour & 15;
    if (cell.codePoint == fullBlockCodePoint) cell.background = shown.colour >> 4;
    return cell;
}

static int coloursChanged(const BlockCell& cell, const ShownScreen& shown) {
    if (!shown.colourKnown) return 2;
    return (cell.foreground != (shown.colour & 15)) + (cell.background != (shown.colour >> 4));
}

// Most cells of a frame change colour, and the colour sequences are most of
// its bytes: of the forms that look alike, the one that changes fewer of
// the colours shown is written.
static BlockCell cheapestForm(const BlockCell& cell, const ShownScreen& shown) {
    BlockCell plain = withUnseenColourKept(cell, shown);
    if (cell.swappedCodePoint == 0) return plain;
    BlockCell swapped =
        withUnseenColourKept(BlockCell{cell.swappedCodePoint, cell.background, cell.foreground, 0}, shown);
    return coloursChanged(swapped, shown) < coloursChanged(plain, shown) ? swapped : plain;
}

void presentBlockCells(const BlockScreen& wanted, BlockScreen& shownBlocks, bool& blocksShown, ShownScreen& shown,
                       const TerminalCapabilities& caps, Text& out) {
    int last = lastRowShown(shown, caps);
    for (int r = shown.top; r < last; ++r) {
        for (int c = 0; c < screenColumns; ++c) {
            const BlockCell& cell = wanted[r][c];
            if ((blocksShown && sameBlock(cell, shownBlocks[r][c])) || !cellWritable(caps, r - shown.top, c)) continue;
            moveTo(r, c, shown, caps, out);
            BlockCell written = cheapestForm(cell, shown);
            setColour(blockColour(written), shown, caps, out);
            char bytes[4];
            appendBytes(out, bytes, encodeUtf8(written.codePoint, bytes));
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
