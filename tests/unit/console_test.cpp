// The console's writing rules, typed-line input and the mouse interface.
#include "machine.h"
#include "platform/memory/codepage.h"
#include "platform/memory/mousedriver.h"
#include "platform/mouse.h"
#include "platform/platform.h"
#include "screens.h"

namespace {

// Checks the writing rules of the text screen, the line input of readLine and the mouse calls, all
// on the virtual machine of the fixtures. A console test sets colours and cursor, writes, then
// compares a currentScreen shot by rows, colours and cursor; the two long-text tests first build
// the expected screen by a plainer route. Keys are scripted before readLine, which takes them up
// to Enter. Mouse tests need a driver attached and the routine built before a reset can answer -1.
// Cursors are compared as row * 100 + column, so 201 is row 2, column 1.
class Console : public Machine {};

// A row of blanks gives npos, and npos + 1 wraps to 0, so the result is the empty string.
std::string trimmed(const std::string& row) { return row.substr(0, row.find_last_not_of(' ') + 1); }

// Row 0 leaves the cursor where the write before put it, so a case can test what follows a full
// row.
struct Write {
    int row, column;
    std::string text;
    bool advance;
};

// Rows that a case does not list are not compared.
struct RuleCase {
    const char* what;
    std::vector<Write> writes;
    std::vector<std::pair<int, std::string>> rows;  // row, its text up to the last non-blank
    int cursorRow, cursorColumn;
};

// A short text is not split over two rows: "xyz" at column 79 finds two columns left, so it moves
// to row 2 and leaves the cursor at column 4. Column 81 stands for a full row whose move to the
// next is still pending, which is why eighty characters with an advance take one row and not two.
// Scrolling moves rows 1-24 only; row 25 keeps its text and writing goes on at row 24.
TEST_F(Console, WritingRules) {
    const std::string eighty(80, 'e'), hundred(100, 'h');
    const RuleCase cases[] = {
        {"a text from the cursor", {{3, 5, "abc", false}}, {{3, "    abc"}}, 3, 8},
        {"a line advance goes to column 1 of the next row", {{3, 5, "abc", true}}, {{3, "    abc"}}, 4, 1},
        {"eighty characters leave the cursor behind column 80", {{1, 1, eighty, false}}, {{1, eighty}}, 1, 81},
        {"eighty characters and an advance take one row", {{1, 1, eighty, true}, {0, 0, "n", false}},
         {{1, eighty}, {2, "n"}}, 2, 2},
        {"a further character goes to the next row", {{1, 80, "x", false}, {0, 0, "y", false}},
         {{1, std::string(79, ' ') + "x"}, {2, "y"}}, 2, 2},
        {"a text that does not fit starts on the next row", {{1, 79, "xyz", false}}, {{1, ""}, {2, "xyz"}}, 2, 4},
        {"a text that fits exactly stays", {{1, 78, "xyz", false}}, {{1, std::string(77, ' ') + "xyz"}}, 1, 81},
        {"a long text from column 1 goes on in the next rows", {{1, 1, hundred, false}},
         {{1, std::string(80, 'h')}, {2, std::string(20, 'h')}}, 2, 21},
        {"a long text from another column starts on the next row", {{1, 5, hundred, false}},
         {{1, ""}, {2, std::string(80, 'h')}, {3, std::string(20, 'h')}}, 3, 21},
        {"an empty text with an advance behind column 80", {{1, 1, eighty, false}, {0, 0, "", true}},
         {{1, eighty}, {2, ""}}, 2, 1},
        {"an advance writes nothing", {{2, 1, "keep this", false}, {2, 1, "", true}}, {{2, "keep this"}}, 3, 1},
        {"an advance from row 24 scrolls rows 1-24",
         {{1, 1, "first", false}, {24, 1, "last", false}, {25, 1, "bottom", false}, {24, 1, "", true}},
         {{1, ""}, {23, "last"}, {24, ""}, {25, "bottom"}}, 24, 1},
        {"an advance from row 25 scrolls the same way", {{2, 1, "second", false}, {25, 3, "foot", true}},
         {{1, "second"}, {24, ""}, {25, "  foot"}}, 24, 1},
        {"writing past row 25's end scrolls and goes on at row 24", {{25, 1, hundred, false}},
         {{23, ""}, {24, std::string(20, 'h')}, {25, std::string(80, 'h')}}, 24, 21},
    };
    for (const RuleCase& c : cases) {
        virtualStart();
        setColour(15, 1);
        clearScreen();
        for (const Write& w : c.writes) {
            if (w.row) moveCursor(w.row, w.column);
            writeText(Text(w.text.data(), w.text.size()), w.advance);
        }
        ScreenShot shot = currentScreen();
        for (const auto& [row, text] : c.rows) EXPECT_EQ(trimmed(rowText(shot, row)), text) << c.what << ", row " << row;
        EXPECT_EQ(shot.cursorRow * 100 + shot.cursorColumn, c.cursorRow * 100 + c.cursorColumn) << c.what;
    }
}

// A screen of rows in different colours, each row's glyphs its own.
void paintVariedScreen() {
    // The glyphs run from 'B' in row 1 to 'Z' in row 25. No advance is asked for, since one from
    // row 25 would scroll the rows just painted.
    for (int row = 1; row <= 25; ++row) {
        setColour(row % 16, row % 8);
        moveCursor(row, 1);
        writeGlyphs(Text(std::string(80, static_cast<char>('A' + row)).c_str()), false);
    }
    // No painted row has 14/3, so cells written or blanked later differ from the old ones in
    // colour too.
    setColour(14, 3);
}

// Glyphs that differ from row to row and column to column, so a row out of place shows.
std::string longText(size_t length) {
    // Glyphs lie between '!' and 'z', never a blank. Neighbours in a row differ by 7, and the same
    // column one row down by 80 * 7 + 1 = 561, which is 21 modulo 90; a column repeats only after
    // 30 rows, more than the screen has.
    std::string text(length, ' ');
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('!' + (i * 7 + i / 80) % 90);
    return text;
}

// A text longer than the screen is laid out at the cost of its bytes; the
// screen it leaves is the one its characters leave written one at a time.
TEST_F(Console, ALongTextLeavesTheScreenThatItsCharactersWrittenOneByOneLeave) {
    struct Case {
        int row, column;
        size_t length;
        bool keepColours, advance;
    };
    const Case cases[] = {
        {1, 1, 25 * 80 - 1, false, false}, {24, 1, 25 * 80, false, true},  {24, 1, 26 * 80, true, false},
        {24, 1, 26 * 80 + 1, false, false}, {24, 50, 27 * 80 + 37, true, true}, {25, 1, 50 * 80 + 5, false, false},
        {25, 80, 100000, true, false},     {12, 7, 100000, false, true},     {1, 1, 300000, true, true},
    };
    for (const Case& c : cases) {
        std::string what = "from " + std::to_string(c.row) + "," + std::to_string(c.column) + ", " +
                           std::to_string(c.length) + " characters" + (c.keepColours ? ", keeping colours" : "") +
                           (c.advance ? ", with an advance" : "");
        std::string text = longText(c.length);
        virtualStart();
        paintVariedScreen();
        moveCursor(c.row, c.column);
        // A single character fits wherever the cursor stands, so the move of a text that does not
        // fit has to be made by hand. From column 50 there are 81 - 50 = 31 columns left, and 2197
        // characters start on the next row.
        if (c.column != 1 && c.length > static_cast<size_t>(81 - c.column)) writeText(Text(), true);
        for (char glyph : text) {
            Text one(&glyph, 1);
            if (c.keepColours) {
                writeTextKeepingColours(one, false);
            } else {
                writeText(one, false);
            }
        }
        if (c.advance) writeText(Text(), true);
        ScreenShot expected = currentScreen();

        // The second run must begin from the same painted screen and cursor as the first, or the
        // shots could differ for reasons other than the writing.
        virtualStart();
        paintVariedScreen();
        moveCursor(c.row, c.column);
        Text whole(text.data(), text.size());
        if (c.keepColours) {
            writeTextKeepingColours(whole, c.advance);
        } else {
            writeText(whole, c.advance);
        }
        ScreenShot shot = currentScreen();
        SCOPED_TRACE(what);
        expectRows(shot, expected, 1, 25);
        EXPECT_EQ(shot.cursorRow * 100 + shot.cursorColumn, expected.cursorRow * 100 + expected.cursorColumn);
    }
}

// Of a long text only the glyphs its layout shows are made: the screen is
// the one the whole text's glyphs leave, for texts of several-byte
// characters and bytes of no character, at the lengths where the middle
// that is left out starts, from every kind of start.
TEST_F(Console, ALongTextOfAnyCharactersShowsWhatAllItsGlyphsShow) {
    // Characters of two, three and four bytes, a byte that starts none, a three-byte character cut
    // short, and plain ASCII. In the order used below the cut one is followed by \xF0 or \xFF,
    // neither of which can complete it.
    const char* const pieces[] = {"\xC3\xA9", "\xE2\x94\x80", "\xF0\x9F\x98\x80", "\xFF", "\xE2\x94", "ab", "c"};
    struct Case {
        int row, column;
        size_t glyphs;
    };
    const Case cases[] = {
        {1, 1, 4159}, {1, 1, 4161}, {1, 1, 4240}, {24, 1, 4241}, {12, 40, 5000}, {25, 80, 20011}, {3, 2, 100003},
    };
    for (const Case& c : cases) {
        std::string text;
        // Here c.glyphs counts pieces, and as "ab" alone makes two glyphs, the trace gives the
        // converted length. Stepping by 5 modulo 7 visits all seven pieces in turn, and i / 80
        // shifts the order every 80 pieces.
        for (size_t i = 0; text.size() < 4 * c.glyphs && i < c.glyphs; ++i) text += pieces[(i * 5 + i / 80) % 7];
        Text whole(text.data(), text.size());
        // The reference converts the whole text first and writes it with writeGlyphs, which does
        // no decoding of its own.
        Text glyphs = utf8ToCodePage437(whole);
        SCOPED_TRACE("from " + std::to_string(c.row) + "," + std::to_string(c.column) + ", " +
                     std::to_string(glyphs.length) + " glyphs of " + std::to_string(text.size()) + " bytes");
        virtualStart();
        paintVariedScreen();
        moveCursor(c.row, c.column);
        writeGlyphs(glyphs, false);
        ScreenShot expected = currentScreen();
        virtualStart();
        paintVariedScreen();
        moveCursor(c.row, c.column);
        writeText(whole, false);
        ScreenShot shot = currentScreen();
        expectRows(shot, expected, 1, 25);
        EXPECT_EQ(shot.cursorRow * 100 + shot.cursorColumn, expected.cursorRow * 100 + expected.cursorColumn);
    }
}

TEST_F(Console, ScrollingBlanksRow24InTheCurrentColours) {
    setColour(15, 1);
    clearScreen();
    // The colours change after the clear, so the blanked row 24 must show the new 14/2 while row
    // 25, outside the scrolling, keeps 15/1.
    setColour(14, 2);
    moveCursor(24, 1);
    writeText(Text(), true);
    EXPECT_EQ(colourRuns(currentScreen(), 24), "1-80 14/2");
    EXPECT_EQ(colourRuns(currentScreen(), 25), "1-80 15/1");
}

TEST_F(Console, TextsAreShownInCodePage437AndGlyphsAsTheyAre) {
    struct Case {
        const char* what;
        std::string text;
        std::string cells;
    } cases[] = {
        {"ASCII", "Games", "Games"},
        {"UTF-8 letters with glyphs", "caf\xC3\xA9 \xC3\x84", "caf\x82 \x8E"},
        {"box drawing and blocks", "\xE2\x95\x94\xE2\x96\x88", "\xC9\xDB"},
        {"a character without a glyph", "\xE2\x82\xAC!", "?!"},
        {"bytes that are not UTF-8 stand for themselves", "\xFF\xC3(", "\xFF\xC3("},
        {"control characters are glyphs, not controls", "\x1B[31m\x07", "\x1B[31m\x07"},
        {"a three-byte character takes one cell", "\xE2\x94\x80x", "\xC4x"},
    };
    for (const Case& c : cases) {
        clearScreen();
        writeText(Text(c.text.data(), c.text.size()), false);
        EXPECT_EQ(trimmed(rowText(currentScreen(), 1)), c.cells) << c.what;
        // The cursor moves by cells, not bytes: the eight bytes of the second case fill six cells
        // and leave it at column 7.
        EXPECT_EQ(currentScreen().cursorColumn, 1 + static_cast<int>(c.cells.size())) << c.what;
    }
    clearScreen();
    writeGlyphs(Text("\xC3\xA9"), false);
    EXPECT_EQ(trimmed(rowText(currentScreen(), 1)), "\xC3\xA9") << "glyphs never pass the decoding";
}

TEST_F(Console, ReadLineEchoesEditsAndEndsWithEnter) {
    setColour(15, 1);
    clearScreen();
    scriptKeys("abX\bc");
    // The length is given because the key begins with a NUL, at which a plain C string would end.
    scriptKey(std::string("\0K", 2));  // an arrow key is not typed text
    scriptKey("\xC3\xA9");
    // This has to take back both bytes of the \xC3\xA9 before it; a single byte left behind would
    // show in the returned line.
    scriptKey("\x7F");
    scriptKey("\xC3\xA9");
    scriptKey("\r");
    Text line = readLine(Text("Name: "));
    EXPECT_EQ(std::string(line.bytes, line.length), "abc\xC3\xA9");
    EXPECT_EQ(trimmed(rowText(currentScreen(), 1)), "Name: abc\x82");
    EXPECT_EQ(currentScreen().cursorRow * 100 + currentScreen().cursorColumn, 201);
}

TEST_F(Console, ReadLineTakesAtMost255CharactersAndBeepsForMore) {
    clearScreen();
    // The lone \xC3 is followed by no continuation byte and counts as the 255th character, so b, c
    // and d are refused with a beep each. Prompt and line fill 256 cells, three rows of 80 and 16
    // cells of row 4.
    scriptKeys(std::string(254, 'a') + "\xC3" + "bcd");
    scriptKey("\r");
    Text line = readLine(Text("?"));
    EXPECT_EQ(line.length, 255u);
    EXPECT_EQ(std::string(line.bytes, line.length), std::string(254, 'a') + "\xC3");
    EXPECT_EQ(beepCount, 3);
    EXPECT_EQ(trimmed(rowText(currentScreen(), 4)), std::string(15, 'a') + "\xC3") << "the prompt and 255 characters";
    EXPECT_EQ(currentScreen().cursorRow * 100 + currentScreen().cursorColumn, 501);
}

// Control characters are refused with the beep of a 256th character, so a
// line stays one command line; Esc and Ctrl-U take the whole line back.
TEST_F(Console, ReadLineRefusesControlCharactersAndClearsOnEscAndCtrlU) {
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        std::string line;
        int beeps;
        std::string row;  // row 1 afterwards
    };
    // A NUL alone is a control character and beeps, while a NUL with a second byte is an extended
    // key and stays silent.
    const Case cases[] = {
        {"Tab, line feed, Ctrl-U's byte's neighbours and NUL", {"a", "\t", "b", "\n", "c", "\x14", std::string(1, '\0'), "\x1a", "d"}, "abcd", 5, "> abcd"},
        {"Ctrl-U takes back what was typed", {"w", "r", "o", "n", "g", "\x15", "o", "k"}, "ok", 0, "> ok"},
        {"Esc takes back what was typed", {"w", "r", "\xC3\xA9", "\x1b", "o", "k"}, "ok", 0, "> ok"},
        {"Esc on an empty line", {"\x1b", "\x15", "x"}, "x", 0, "> x"},
        {"an extended key types nothing, silently", {"a", std::string("\0H", 2), "b"}, "ab", 0, "> ab"},
    };
    for (const Case& c : cases) {
        clearScreen();
        // The cases share one machine without a fresh start, so the beeps of the case before must
        // not count.
        beepCount = 0;
        for (const std::string& key : c.keys) scriptKey(key);
        scriptKey("\r");
        Text line = readLine(Text("> "));
        EXPECT_EQ(std::string(line.bytes, line.length), c.line) << c.what;
        EXPECT_EQ(beepCount, c.beeps) << c.what;
        EXPECT_EQ(trimmed(rowText(currentScreen(), 1)), c.row) << c.what;
    }
}

// Esc and Ctrl-U take back a line that has run onto the next row.
TEST_F(Console, ClearingALongLineCrossesBackToThePromptsRow) {
    clearScreen();
    // With the prompt this takes 102 cells, 22 of them on row 2, which must be blank again after
    // Ctrl-U.
    scriptKeys(std::string(100, 'x'));
    scriptKey("\x15");
    scriptKeys("ok");
    scriptKey("\r");
    Text line = readLine(Text("> "));
    EXPECT_EQ(std::string(line.bytes, line.length), "ok");
    EXPECT_EQ(trimmed(rowText(currentScreen(), 1)), "> ok");
    EXPECT_EQ(trimmed(rowText(currentScreen(), 2)), "");
}

TEST_F(Console, BackspaceCrossesBackToThePreviousRow) {
    clearScreen();
    // The 81st character stands alone on row 2. The first backspace removes it, the second has to
    // go back to column 80 of row 1, and 79 remain.
    scriptKeys(std::string(81, 'x'));
    scriptKeys("\b\b");
    scriptKey("\r");
    Text line = readLine(Text());
    EXPECT_EQ(line.length, 79u);
    EXPECT_EQ(trimmed(rowText(currentScreen(), 1)), std::string(79, 'x'));
    EXPECT_EQ(trimmed(rowText(currentScreen(), 2)), "");
}

class Mouse : public Machine {};

TEST_F(Mouse, TheRoutineIsBuiltFromItsHexText) {
    reserveMouseThunk();
    // Reserving fills the routine's place with blanks; building then overwrites them, as the same
    // byte shows below.
    EXPECT_EQ(mouseThunk[0], ' ');
    buildMouseThunk();
    EXPECT_EQ(mouseThunk[0], 0x55);
    EXPECT_EQ(mouseThunk[29], 0xCD);
    EXPECT_EQ(mouseThunk[30], 0x33);
    EXPECT_EQ(mouseThunk[56], 0x00);
    EXPECT_EQ(mouseThunk[55], 0x08);
}

TEST_F(Mouse, CallsBeforeTheRoutineIsBuiltDoNothing) {
    attachMouseDriver(true);
    reserveMouseThunk();
    // The driver is already attached, so this 0 comes from the unbuilt routine; the same call
    // answers -1 once it is built.
    EXPECT_EQ(mouseReset(), 0);
    mouseShow();
    EXPECT_EQ(mouseDriver.visibility, -1);
    buildMouseThunk();
    EXPECT_EQ(mouseReset(), -1);
}

TEST_F(Mouse, StatusReportsTheButtonsAndAPositionWithinTheLimits) {
    attachMouseDriver(true);
    buildMouseThunk();
    mouseReset();
    // The arguments are the lowest x and y, then the highest: a move to (0, 0) is reported as (10,
    // 10), one to (639, 199) as (630, 190).
    mouseSetRange(10, 10, 630, 190);
    struct Case {
        int buttons, x, y;
        int16_t left, right, atX, atY;
    } cases[] = {
        {0, 100, 50, 0, 0, 100, 50},    {1, 100, 50, -1, 0, 100, 50},  {2, 100, 50, 0, -1, 100, 50},
        {3, 100, 50, -1, -1, 100, 50},  {4, 100, 50, 0, 0, 100, 50},   {1, 0, 0, -1, 0, 10, 10},
        {0, 639, 199, 0, 0, 630, 190},
    };
    // Buttons are bits, 1 for left and 2 for right, each reported as -1 when down; 4 sets neither.
    for (const Case& c : cases) {
        mouseDriverButtons(static_cast<int16_t>(c.buttons));
        mouseDriverMoveTo(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y));
        // No case expects a 9, so an output that mouseStatus leaves unwritten fails the
        // comparison.
        int16_t left = 9, right = 9, x = 9, y = 9;
        mouseStatus(left, right, x, y);
        EXPECT_EQ((std::vector<int>{left, right, x, y}), (std::vector<int>{c.left, c.right, c.atX, c.atY}))
            << "buttons " << c.buttons << " at (" << c.x << ", " << c.y << ")";
    }
    // A cell is 8 pixels each way: 190 / 8 + 1 = 24, and 630 / 8 + 1 = 79.
    EXPECT_EQ(mouseDriver.yMax / 8 + 1, 24) << "the pointer stays within rows 2-24";
    EXPECT_EQ(mouseDriver.xMax / 8 + 1, 79) << "and columns 2-79";
}

TEST_F(Mouse, WithoutADriverResetAnswersZeroAndTheButtonsStayUp) {
    attachMouseDriver(false);
    buildMouseThunk();
    EXPECT_EQ(mouseReset(), 0);
    // A button is pressed, yet the status must overwrite all four nines with zeros.
    mouseDriverButtons(1);
    int16_t left = 9, right = 9, x = 9, y = 9;
    mouseStatus(left, right, x, y);
    EXPECT_EQ((std::vector<int>{left, right, x, y}), (std::vector<int>{0, 0, 0, 0}));
}

}  // namespace
