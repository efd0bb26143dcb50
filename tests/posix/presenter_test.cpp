// The presenter through a real terminal emulator: what it draws, and that
// a second present writes only what changed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>

#include "e2e/emulator.h"
#include "platform/posix/capabilities.h"
#include "platform/posix/presenter.h"

#include <term.h>
#undef columns
#undef lines

// One terminal to imitate, given as the values of the environment variables that capability
// loading runs under. The tests walk a table of these, so a check inside such a loop names its
// kind through describe.
struct TerminalKind {
    const char* term;
    const char* colorterm;  // nullptr: not set
    // When true, expectShown also insists that the emulator saw the exact colour. When false, a
    // cell passes as soon as its colours come out as the right numbers from 0 to 15.
    bool exactColours;
};

static const TerminalKind terminalKinds[] = {
    {"xterm-256color", nullptr, false},
    {"xterm-256color", "truecolor", true},
    {"tmux-256color", "24bit", true},
    {"xterm", nullptr, false},  // eight colours: bright ones through bold
    {"linux", nullptr, false},
    {"rxvt-unicode-256color", nullptr, false},
};

// Sets the process environment, loads the terminfo entry under it and then overwrites the size, so
// that the tests decide how large the terminal is. TERM and COLORTERM stay set after the return.
// Each call therefore settles both of them afresh.
static TerminalCapabilities capabilitiesOf(const TerminalKind& kind, int rows = 25, int columns = 80) {
    setenv("TERM", kind.term, 1);
    if (kind.colorterm != nullptr) {
        setenv("COLORTERM", kind.colorterm, 1);
    } else {
        // Needed because an earlier kind may have set it: the plain xterm row follows one with
        // 24bit and would otherwise be loaded with that value still in place.
        unsetenv("COLORTERM");
    }
    TerminalCapabilities caps;
    // cur_term is terminfo's global for the current entry. It is null until an entry has been
    // loaded, hence the test before freeing it.
    if (cur_term != nullptr) del_curterm(cur_term);  // each entry loaded replaces the last
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // stand in a function that returns one. After a failure the test goes on with whatever caps
    // holds.
    EXPECT_TRUE(loadCapabilities(caps, -1)) << kind.term;
    caps.height = rows;
    caps.width = columns;
    return caps;
}

static std::string describe(const TerminalKind& kind) {
    return std::string(kind.term) + (kind.colorterm ? std::string(" COLORTERM=") + kind.colorterm : "");
}

// Indexed from 0 by row and column, while the emulator, the cursor wishes and the failure messages
// count from 1: screen[4][10] is row 5, column 11.
typedef Cell Screen[screenRows][screenColumns];

// Every glyph and every colour pair, in an order where neighbours differ.
static void fillVaried(Screen& screen, unsigned seed) {
    for (int r = 0; r < screenRows; ++r)
        for (int c = 0; c < screenColumns; ++c) {
            // Neighbours differ by 1 in n, so by 7 in glyph and 13 in colour. As 7 shares no
            // factor with 256 nor 13 with 128, any 256 cells in a row hold each glyph once and
            // each colour twice. With seed 0, the second cell gets glyph 7 and colour 13, the
            // third glyph 14 and colour 26, which is foreground 10 on background 1. The limit of
            // 128 keeps backgrounds within 0 to 7.
            unsigned n = static_cast<unsigned>(r * screenColumns + c) + seed;
            screen[r][c] = Cell{static_cast<uint8_t>(n * 7 % 256), static_cast<uint8_t>(n * 13 % 128)};
        }
}

static void fillUniform(Screen& screen, uint8_t glyph, uint8_t colour) {
    for (auto& line : screen)
        for (Cell& cell : line) cell = Cell{glyph, colour};
}

// Reads the emulator back cell by cell and compares it with the wanted screen. Both loops end
// after five wrong cells, so that a present gone wrong everywhere does not bury the log in
// failures.
static void expectShown(const Emulator& emulator, const Screen& screen, const TerminalKind& kind) {
    int wrong = 0;
    for (int r = 0; r < screenRows && wrong < 5; ++r)
        for (int c = 0; c < screenColumns && wrong < 5; ++c) {
            // The colour byte holds the foreground in its low four bits and the background above
            // them: 0x1E is 14 on 1.
            SeenCell seen = seenCell(emulator, r + 1, c + 1);
            const Cell& cell = screen[r][c];
            // Code page 437 has two blanks besides the space: 0 and 255.
            uint8_t glyph = cell.glyph == 0 ? ' ' : cell.glyph;
            // A space's foreground cannot be seen: the presenter need not set it.
            bool sameForeground = seen.foreground == (cell.colour & 15) || cell.glyph == ' ';
            // The foreground is waived for the space alone. Glyph 0 is expected to read back as a
            // space, yet its foreground must still match, and glyph 255 must come back as 255.
            bool right = seen.glyph == glyph && sameForeground &&
                         seen.background == (cell.colour >> 4) && (!kind.exactColours || seen.exactColour);
            if (!right) ++wrong;
            EXPECT_TRUE(right) << describe(kind) << " row " << r + 1 << " column " << c + 1 << ": glyph "
                               << int(seen.glyph) << " colours " << seen.foreground << " on " << seen.background
                               << (seen.exactColour ? " (exact)" : "") << ", wanted glyph " << int(glyph)
                               << " colours " << (cell.colour & 15) << " on " << (cell.colour >> 4);
        }
}

// The presenter's bytes appended to a string the checks can search.
static void present(const Screen& screen, const CursorWish& cursor, ShownScreen& shown,
                    const TerminalCapabilities& caps, std::string& out) {
    // The pointer may be null when nothing was written, so an empty string stands in for it; that
    // works only with a length of 0. The bytes are appended, so a caller that wants one present by
    // itself clears out first.
    Text bytes;
    presentCells(screen, cursor, shown, caps, bytes);
    out.append(bytes.bytes != nullptr ? bytes.bytes : "", bytes.length);
}

// Appends the bytes that put the cursor where a command's own output is to start. Since out grows
// in order, text added after this call lands at that place once everything is fed to the emulator.
static void placeCursor(const CursorWish& cursor, ShownScreen& shown, const TerminalCapabilities& caps,
                        std::string& out) {
    Text bytes;
    placeCursorForWriting(cursor, shown, caps, bytes);
    out.append(bytes.bytes != nullptr ? bytes.bytes : "", bytes.length);
}

// shownBlocks and blocksShown carry the block screen from one present to the next, beside the
// ShownScreen. Setting blocksShown to false before a call asks for every cell again.
static void presentBlocks(const BlockScreen& wanted, BlockScreen& shownBlocks, bool& blocksShown, ShownScreen& shown,
                          const TerminalCapabilities& caps, std::string& out) {
    Text bytes;
    presentBlockCells(wanted, shownBlocks, blocksShown, shown, caps, bytes);
    out.append(bytes.bytes != nullptr ? bytes.bytes : "", bytes.length);
}

// Hidden; the position is merely a valid one.
static const CursorWish noCursor{false, 1, 1};

// A present to a terminal whose screen is not known: all of it is drawn.
static std::string presentAfresh(const Screen& screen, const CursorWish& cursor, ShownScreen& shown,
                                 const TerminalCapabilities& caps) {
    // Must come before the present, which would otherwise compare with whatever shown held.
    // Afterwards shown describes the screen just drawn, so the same object can be handed to
    // present for the next, smaller update.
    forgetShownScreen(shown);
    std::string out;
    present(screen, cursor, shown, caps, out);
    return out;
}

TEST(Presenter, DrawsEveryGlyphAndColourOnEachKindOfTerminal) {
    for (const TerminalKind& kind : terminalKinds) {
        // Larger than the 25 by 80 screen, so that there is a margin below and to the right of it
        // to look at.
        TerminalCapabilities caps = capabilitiesOf(kind, 30, 100);
        Emulator emulator;
        startEmulator(emulator, 30, 100);
        // 30 rows of 100 columns make exactly 3000 cells, so every one starts as an x. A cell the
        // present fails to draw or clear then shows up, where an empty terminal would hide the
        // omission.
        std::string junk(3000, 'x');
        feedEmulator(emulator, junk.data(), junk.size());
        Screen screen;
        fillVaried(screen, 0);
        ShownScreen shown;
        std::string out = presentAfresh(screen, noCursor, shown, caps);
        feedEmulator(emulator, out.data(), out.size());
        expectShown(emulator, screen, kind);
        // Row 27 lies below the screen and columns 81 to 100 lie beside it. Both must have lost
        // their x's, so the first present has to clear the whole terminal and not just its own
        // area.
        EXPECT_EQ(seenGlyphs(emulator, 27, 1, 100), std::string(100, ' ')) << describe(kind);
        EXPECT_EQ(seenGlyphs(emulator, 5, 81, 100), std::string(20, ' ')) << describe(kind);
        stopEmulator(emulator);
    }
}

// Changed cells, the rest of their row's gaps at most, and nothing else.
TEST(Presenter, AnotherPresentWritesOnlyTheChangedCells) {
    struct Change {
        int row, column;
    };
    // Counted from 1. They cover the first and last columns, a gap of six cells in row 1, two
    // cells with one between them in row 7, a lone cell, and the bottom right corner, where a
    // careless write would scroll the screen.
    const Change changes[] = {{1, 1}, {1, 8}, {1, 80}, {7, 40}, {7, 42}, {12, 5}, {25, 79}, {25, 80}};
    for (const TerminalKind& kind : terminalKinds) {
        TerminalCapabilities caps = capabilitiesOf(kind);
        Emulator emulator;
        startEmulator(emulator, 25, 80);
        Screen screen;
        fillVaried(screen, 3);
        ShownScreen shown;
        std::string out = presentAfresh(screen, noCursor, shown, caps);
        feedEmulator(emulator, out.data(), out.size());

        // Nothing changed, so not a single byte may come out, not even a cursor move or a colour
        // reset.
        out.clear();
        present(screen, noCursor, shown, caps, out);
        EXPECT_EQ(out, "") << describe(kind);

        for (const Change& change : changes) {
            Cell& cell = screen[change.row - 1][change.column - 1];
            cell.glyph = static_cast<uint8_t>(cell.glyph + 1);
        }
        // The cell between the two changed ones in row 7 changes in colour only. Flipping the
        // lowest bit of both halves always alters foreground and background: here n is 523, so the
        // colour goes from 15 (15 on 0) to 30 (14 on 1).
        screen[7 - 1][41 - 1].colour = static_cast<uint8_t>(screen[7 - 1][41 - 1].colour ^ 0x11);
        out.clear();
        // Switched on only after the first present has been fed, so that the damage set holds the
        // second one's writes alone.
        emulator.recordDamage = true;
        present(screen, noCursor, shown, caps, out);
        feedEmulator(emulator, out.data(), out.size());
        expectShown(emulator, screen, kind);
        // The upper limit of what may be written. The two loops below check both directions: no
        // damaged cell lies outside this set, and each cell in it was written, apart from the
        // optional gap in row 1.
        std::set<std::pair<int, int>> allowed;
        for (const Change& change : changes) allowed.insert({change.row, change.column});
        allowed.insert({7, 41});
        for (int c = 2; c <= 7; ++c) allowed.insert({1, c});  // a short gap may be written over again
        for (const auto& cell : emulator.damaged)
            EXPECT_TRUE(allowed.count(cell)) << describe(kind) << " wrote row " << cell.first << " column "
                                             << cell.second;
        for (const auto& cell : allowed) {
            if (cell.first == 1 && cell.second > 1 && cell.second < 8) continue;
            EXPECT_TRUE(emulator.damaged.count(cell)) << describe(kind) << " missed row " << cell.first
                                                          << " column " << cell.second;
        }
        // Nine cells changed, the eight in the table and the one recoloured, at fewer than 40
        // bytes each: under 360 in all, far from a full redraw.
        EXPECT_LT(out.size(), 40u * 9) << describe(kind);
        stopEmulator(emulator);
    }
}

// Counts matches anywhere in the text, overlapping ones too, as each search starts one character
// after the last match. Escape sequences are searched along with the glyphs.
static size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(Presenter, SetsColoursOnlyWhereTheyChange) {
    TerminalCapabilities caps = capabilitiesOf(terminalKinds[0]);
    // With repeating on, a run of x could shrink to one x and a count, and the last check, one x
    // for each cell of the screen, would not hold.
    caps.repeatsGlyphs = false;  // every cell written
    Screen screen;
    fillUniform(screen, 'x', colourPair(15, 1));
    // Two neighbouring cells in the middle of a row, so the foreground goes white, yellow, white
    // while the background stays the same throughout.
    screen[9][9].colour = colourPair(14, 1);
    screen[9][10].colour = colourPair(14, 1);
    ShownScreen shown;
    std::string out = presentAfresh(screen, noCursor, shown, caps);
    EXPECT_EQ(occurrences(out, "48;5;19"), 1u);   // blue, once for the whole screen
    EXPECT_EQ(occurrences(out, "38;5;231"), 2u);  // white, at the start and after the yellow
    EXPECT_EQ(occurrences(out, "38;5;227"), 1u);  // yellow, once for both of its cells
    EXPECT_EQ(occurrences(out, "\x1b[38;5;231;48;5;19m"), 1u);  // both in one sequence
    EXPECT_EQ(occurrences(out, "x"), size_t(screenRows * screenColumns));
}

TEST(Presenter, CursorShownAtTheConsoleCursorOrHidden) {
    struct CursorCase {
        CursorWish cursor;
        int row, column;
    };
    // The last case wishes for column 81, behind the last one: the cursor is then shown on column
    // 80. Placing it for writing treats that column differently, as a later test shows.
    const CursorCase cases[] = {
        {{true, 12, 40}, 12, 40}, {{true, 1, 1}, 1, 1}, {{true, 25, 80}, 25, 80}, {{true, 7, 81}, 7, 80},
    };
    TerminalCapabilities caps = capabilitiesOf(terminalKinds[0]);
    for (const CursorCase& c : cases) {
        Emulator emulator;
        startEmulator(emulator, 25, 80);
        Screen screen;
        fillUniform(screen, ' ', colourPair(7, 0));
        ShownScreen shown;
        std::string out = presentAfresh(screen, c.cursor, shown, caps);
        feedEmulator(emulator, out.data(), out.size());
        int row, column;
        cursorPosition(emulator, row, column);
        EXPECT_TRUE(emulator.cursorVisible) << c.cursor.row << "," << c.cursor.column;
        EXPECT_EQ(row, c.row) << c.cursor.row << "," << c.cursor.column;
        EXPECT_EQ(column, c.column) << c.cursor.row << "," << c.cursor.column;
        out.clear();
        // The same screen again, so the wish to hide the cursor is the only difference and must be
        // enough to produce output.
        present(screen, noCursor, shown, caps, out);
        feedEmulator(emulator, out.data(), out.size());
        EXPECT_FALSE(emulator.cursorVisible) << c.cursor.row << "," << c.cursor.column;
        stopEmulator(emulator);
    }
}

// Blanks take no foreground of their own, but the cursor shows its cell's:
// a blank in another foreground than the blanks around it is drawn in it
// once the cursor stands on it, and again when the cursor moves there later.
TEST(Presenter, TheCursorsBlankIsInItsOwnForeground) {
    for (const TerminalKind& kind : terminalKinds) {
        TerminalCapabilities caps = capabilitiesOf(kind);
        Emulator emulator;
        startEmulator(emulator, 25, 80);
        Screen screen;
        fillUniform(screen, ' ', colourPair(7, 1));
        for (int c = 0; c < 10; ++c) screen[4][c] = Cell{'x', colourPair(14, 1)};
        // Directly after the yellow x's and under the cursor. A presenter that skips the
        // foreground of blanks would leave this one yellow.
        screen[4][10] = Cell{' ', colourPair(15, 1)};
        screen[9][20] = Cell{' ', colourPair(12, 1)};
        ShownScreen shown;
        std::string out = presentAfresh(screen, CursorWish{true, 5, 11}, shown, caps);
        feedEmulator(emulator, out.data(), out.size());
        // Asked of the cell directly, because expectShown lets the foreground of a space pass
        // whatever it is.
        EXPECT_EQ(seenCell(emulator, 5, 11).foreground, 15) << describe(kind);
        out.clear();
        // No cell changes here, only the cursor. The blank it reaches must still be written again,
        // in foreground 12.
        present(screen, CursorWish{true, 10, 21}, shown, caps, out);
        feedEmulator(emulator, out.data(), out.size());
        EXPECT_EQ(seenCell(emulator, 10, 21).foreground, 12) << describe(kind);
        expectShown(emulator, screen, kind);
        stopEmulator(emulator);
    }
}

// Box lines and runs of blanks up to the last column: repeated (CSI n b)
// only where terminfo has rep in that form and no GNU screen stands
// between, and the same screen either way.
TEST(Presenter, RepeatsRunsOfAGlyphWhereTheTerminalRepeats) {
    struct RepeatCase {
        TerminalKind kind;
        const char* sty;  // $STY: inside GNU screen
        bool repeats;
    };
    // The first two differ only in STY, so it alone must turn repeating off for a terminal that
    // otherwise has it.
    const RepeatCase cases[] = {
        {{"xterm-256color", nullptr, false}, nullptr, true},
        {{"xterm-256color", nullptr, false}, "1234.pts-0.host", false},
        {{"linux", nullptr, false}, nullptr, false},
        {{"screen-256color", nullptr, false}, nullptr, false},
    };
    for (const RepeatCase& c : cases) {
        // STY is set only while the capabilities are loaded and is gone before the present, so
        // whether to repeat has to be settled at loading. Removing it also keeps it from the next
        // case.
        if (c.sty != nullptr) setenv("STY", c.sty, 1);
        TerminalCapabilities caps = capabilitiesOf(c.kind);
        unsetenv("STY");
        Emulator emulator;
        startEmulator(emulator, 25, 80);
        Screen screen;
        fillUniform(screen, ' ', colourPair(15, 1));
        // Every third row is a box line with 78 equal glyphs between its corners, and the row
        // below it a run of dashes. That run has 80 - r cells: all 80 for r = 0, down to 59 for r
        // = 21. The loop's limit keeps r + 1 inside the screen.
        for (int r = 0; r + 1 < screenRows; r += 3) {
            screen[r][0] = Cell{214, colourPair(4, 0)};
            for (int col = 1; col < 79; ++col) screen[r][col] = Cell{196, colourPair(4, 0)};
            screen[r][79] = Cell{183, colourPair(4, 0)};
            for (int col = 0; col < 80 - r; ++col) screen[r + 1][col] = Cell{'-', colourPair(7, 0)};
        }
        ShownScreen shown;
        std::string out = presentAfresh(screen, noCursor, shown, caps);
        feedEmulator(emulator, out.data(), out.size());
        expectShown(emulator, screen, c.kind);
        // The screen holds no letter b, so a b right before an escape sequence, or before 0xe2,
        // the first UTF-8 byte of the box glyphs, is taken as the end of a repeat.
        bool repeated = out.find("b\x1b[") != std::string::npos || out.find("b\xe2") != std::string::npos;
        EXPECT_EQ(repeated, c.repeats) << describe(c.kind) << (c.sty ? " in GNU screen" : "");
        stopEmulator(emulator);
    }
}

// Behind column 80, the next character a command writes goes to the next row.
TEST(Presenter, PlacesTheCursorForWritingBehindTheLastColumn) {
    TerminalCapabilities caps = capabilitiesOf(terminalKinds[0]);
    Emulator emulator;
    startEmulator(emulator, 25, 80);
    Screen screen;
    fillUniform(screen, '.', colourPair(15, 1));
    ShownScreen shown;
    std::string out = presentAfresh(screen, noCursor, shown, caps);
    // Column 81 of row 3 means the start of row 4: A and B must land there and leave the end of
    // row 3 as it was.
    placeCursor(CursorWish{true, 3, 81}, shown, caps, out);
    out += "AB";
    // The AB moved the cursor without the presenter being told, so this placement must hold
    // wherever the cursor has got to.
    placeCursor(CursorWish{true, 10, 5}, shown, caps, out);
    out += "C";
    feedEmulator(emulator, out.data(), out.size());
    EXPECT_EQ(seenGlyphs(emulator, 3, 78, 80), "...");
    EXPECT_EQ(seenGlyphs(emulator, 4, 1, 3), "AB.");
    EXPECT_EQ(seenGlyphs(emulator, 10, 4, 6), ".C.");
    stopEmulator(emulator);
}

// Where erasing fills with the current background, a run of blanks costs one
// sequence; elsewhere the blanks are written. The screen looks the same.
TEST(Presenter, ErasesRunsOfBlanksWhereTheTerminalErasesInItsColours) {
    for (const TerminalKind& kind : terminalKinds) {
        TerminalCapabilities caps = capabilitiesOf(kind);
        Emulator emulator;
        startEmulator(emulator, 25, 80);
        Screen screen;
        fillUniform(screen, ' ', colourPair(15, 1));
        // Four cells of # split each row into 30 blanks before and 46 after, on backgrounds that
        // vary from row to row. An erase made under the wrong background is then visible.
        for (int r = 0; r < screenRows; ++r)
            for (int c = 30; c < 34; ++c) screen[r][c] = Cell{'#', colourPair(14, static_cast<int>(r % 8))};
        // The last row changes its background in the middle of its blanks, so columns 35 to 60 and
        // 61 to 80 cannot be erased as one run.
        for (int c = 60; c < 80; ++c) screen[24][c].colour = colourPair(7, 0);
        ShownScreen shown;
        std::string out = presentAfresh(screen, noCursor, shown, caps);
        feedEmulator(emulator, out.data(), out.size());
        expectShown(emulator, screen, kind);
        if (caps.eraseCells != nullptr) {
            // The same screen drawn with erasing taken away gives the size to compare with. The
            // erasing output must be under three quarters of it: against 2000 bytes, fewer than
            // 1500.
            TerminalCapabilities writing = caps;
            writing.eraseCells = nullptr;
            ShownScreen written;
            std::string blanks = presentAfresh(screen, noCursor, written, writing);
            EXPECT_LT(out.size() * 4, blanks.size() * 3) << describe(kind);
        }
        stopEmulator(emulator);
    }
}

// Graphics mode's half blocks: every colour as foreground and background
// (backgrounds 8-15 only where the terminal has 16 colours or more), then
// only the cells whose block changed. A cell may be written in any form
// that looks the same (the colours exchanged over the other half, a blank's
// foreground or a full block's background left as they were), so each
// cell is checked by the colours of its two halves.
TEST(Presenter, BlockCellsInTheirColoursAndAgainOnlyTheChangedOnes) {
    const int32_t codePoints[4] = {0x2580, 0x2584, 0x2588, 0x20};
    // The shape that looks the same once foreground and background are exchanged: an upper half in
    // 5 on 1 equals a lower half in 1 on 5.
    const int32_t swappedOf[4] = {0x2584, 0x2580, 0x20, 0x2588};
    // The same shapes as code page 437 glyphs, the form in which the emulator reports them.
    enum { upperHalf = 223, lowerHalf = 220, fullBlock = 219 };
    for (const TerminalKind& kind : terminalKinds) {
        TerminalCapabilities caps = capabilitiesOf(kind);
        int backgrounds = caps.depth >= sixteenColours ? 16 : 8;
        static BlockScreen blocks, shownBlocks;
        for (int r = 0; r < screenRows; ++r)
            for (int c = 0; c < screenColumns; ++c) {
                int n = r * screenColumns + c, k = n % 4;
                // Four cells in a row share a foreground and go through the four shapes; the
                // background moves on every 64 cells. Cell 85 is a lower half in 5 on 1. With 16
                // backgrounds all combinations come up within 1024 cells.
                uint8_t foreground = static_cast<uint8_t>(n / 4 % 16), background = static_cast<uint8_t>(n / 64 % backgrounds);
                if (k == 3) foreground = background;
                // Exchanging turns the foreground into a background, so it must be one the
                // terminal can show there: with eight backgrounds, foreground 12 rules it out.
                // Full blocks are never offered for exchange here, and 0 says that there is no
                // other form.
                bool swappable = foreground < backgrounds && k != 2;
                blocks[r][c] = BlockCell{codePoints[k], foreground, background, swappable ? swappedOf[k] : 0};
            }
        Emulator emulator;
        startEmulator(emulator, 25, 80);
        ShownScreen shown;
        forgetShownScreen(shown);
        bool blocksShown = false;
        std::string out;
        // This output is cleared without being fed. The call only records the blocks as shown, so
        // that the next present has something to differ from.
        presentBlocks(blocks, shownBlocks, blocksShown, shown, caps, out);
        // Cell 330 was a full block in 2 on 5. As a lower half its upper part turns from 2 to 5.
        blocks[4][10].codePoint = 0x2584;
        blocks[4][10].swappedCodePoint = blocks[4][10].swappedCodePoint != 0 ? 0x2580 : 0;
        // Cell 331 is a blank, so its new foreground does not alter its look. It is still expected
        // among the written cells.
        blocks[4][11].foreground = 3;
        blocks[24][79].background = 5;
        out.clear();
        emulator.recordDamage = true;
        presentBlocks(blocks, shownBlocks, blocksShown, shown, caps, out);
        feedEmulator(emulator, out.data(), out.size());
        const std::set<std::pair<int, int>> changed = {{5, 11}, {5, 12}, {25, 80}};
        EXPECT_EQ(emulator.damaged, changed) << describe(kind);
        emulator.recordDamage = false;
        out.clear();
        // The emulator has received only the three changed cells so far. Forgetting the blocks
        // makes the next present draw all of them, which the loop below then checks.
        blocksShown = false;
        presentBlocks(blocks, shownBlocks, blocksShown, shown, caps, out);
        feedEmulator(emulator, out.data(), out.size());
        int wrong = 0;
        for (int r = 0; r < screenRows && wrong < 5; ++r)
            for (int c = 0; c < screenColumns && wrong < 5; ++c) {
                const BlockCell& cell = blocks[r][c];
                SeenCell seen = seenCell(emulator, r + 1, c + 1);
                // A filled half shows the foreground and an empty one the background. Reducing
                // both the wanted and the seen cell to an upper and a lower colour makes exchanged
                // forms compare equal.
                bool upperFilled = cell.codePoint == 0x2580 || cell.codePoint == 0x2588;
                bool lowerFilled = cell.codePoint == 0x2584 || cell.codePoint == 0x2588;
                int upper = upperFilled ? cell.foreground : cell.background;
                int lower = lowerFilled ? cell.foreground : cell.background;
                // Any other glyph would count as background in both halves below and could pass by
                // chance, so it is ruled out first.
                bool block = seen.glyph == ' ' || seen.glyph == upperHalf || seen.glyph == lowerHalf ||
                             seen.glyph == fullBlock;
                int seenUpper = seen.glyph == upperHalf || seen.glyph == fullBlock ? seen.foreground : seen.background;
                int seenLower = seen.glyph == lowerHalf || seen.glyph == fullBlock ? seen.foreground : seen.background;
                bool right = block && seenUpper == upper && seenLower == lower;
                if (!right) ++wrong;
                EXPECT_TRUE(right) << describe(kind) << " row " << r + 1 << " column " << c + 1 << ": glyph "
                                   << int(seen.glyph) << " in " << seen.foreground << " on " << seen.background
                                   << ", wanted U+" << std::hex << cell.codePoint << std::dec << " in "
                                   << int(cell.foreground) << " on " << int(cell.background);
            }
        stopEmulator(emulator);
    }
}

// Terminfo's padding ($<5> after vt100's cursor address) is a delay for the
// library to make, never bytes for the terminal.
TEST(Presenter, PaddingInTerminfoStringsNeverReachesTheTerminal) {
    // No emulator is needed, as only the bytes are searched. The screen's own text cannot raise a
    // false alarm: neighbouring glyphs are 7 apart, so $ (36) is followed by + (43), never by <
    // (60).
    for (const char* term : {"vt100", "vt220", "xterm-256color"}) {
        TerminalCapabilities caps = capabilitiesOf(TerminalKind{term, nullptr, false});
        Screen screen;
        fillVaried(screen, 0);
        ShownScreen shown;
        std::string out = presentAfresh(screen, noCursor, shown, caps);
        EXPECT_EQ(out.find("$<"), std::string::npos) << term;
    }
}
