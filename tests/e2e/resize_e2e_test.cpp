// A terminal smaller than 80 x 24 shows a notice until it is large enough;
// one of 80 x 24 shows 24 of the 25 rows.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "fixture.h"

TEST(ResizeOnATerminal, NoticeWhileTooSmallThenTheWholeScreen) {
    struct Size {
        int rows, columns;
        bool large;
    };
    const Size sizes[] = {{25, 79, false}, {30, 100, true}, {23, 80, false}, {20, 60, false}, {25, 80, true}};
    Fixture fixture = standardFixture();
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    for (const Size& size : sizes) {
        resizeTerminal(launcher, size.rows, size.columns);
        if (!size.large) {
            EXPECT_TRUE(waitForGlyphs(launcher, 1, 1, "OrvikPOS needs a terminal of at least 80 x 24"))
                << size.columns << " x " << size.rows;
            EXPECT_EQ(seenGlyphs(launcher.emulator, 4, 1, size.columns), std::string(size.columns, ' '));
            continue;
        }
        EXPECT_TRUE(waitForGlyphs(launcher, 20, 1, fixture.folder)) << size.columns << " x " << size.rows;
        EXPECT_EQ(waitForScreen(launcher, expectedMainScreen(fixture, 1)), "")
            << size.columns << " x " << size.rows;
    }
    EXPECT_FALSE(launcher.ended);
    stopLauncher(launcher);
    removeFixture(fixture);
}

TEST(ResizeOnATerminal, StartedTooSmallItWaitsForTheTerminalToGrow) {
    Fixture fixture = standardFixture();
    LaunchSettings small;
    small.rows = 20;
    small.columns = 70;
    Launcher launcher;
    startLauncher(launcher, fixture.folder, small);
    EXPECT_TRUE(waitForGlyphs(launcher, 1, 1, "OrvikPOS needs a terminal of at least 80 x 24"));
    resizeTerminal(launcher, 25, 80);
    EXPECT_TRUE(waitForGlyphs(launcher, 20, 1, fixture.folder));
    EXPECT_EQ(waitForScreen(launcher, expectedMainScreen(fixture, 1)), "");
    stopLauncher(launcher);
    removeFixture(fixture);
}

namespace {

std::string trimmed(const std::string& row) {
    size_t end = row.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : row.substr(0, end + 1);
}

// The notice's rows joined by single spaces; a problem where a row starts
// with a blank or a size such as "80 x 25" is parted.
std::string noticeText(const Launcher& launcher, int rows, int columns, std::string& problem) {
    std::string text;
    for (int row = 1; row <= rows; ++row) {
        std::string line = trimmed(seenGlyphs(launcher.emulator, row, 1, columns));
        if (line.empty()) continue;
        bool parted = line.compare(0, 2, "x ") == 0 || (line.size() >= 2 && line.compare(line.size() - 2, 2, " x") == 0);
        if (line[0] == ' ' || parted) problem = "row " + std::to_string(row) + ": \"" + line + "\"";
        text += (text.empty() ? "" : " ") + line;
    }
    return text;
}

}  // namespace

// At any width the notice wraps at spaces, never inside a size, with the
// cursor hidden, and says how to go on.
TEST(ResizeOnATerminal, TheNoticeFitsAnyWidthAndSaysHowToGoOn) {
    struct Size {
        int rows, columns;
    };
    const Size sizes[] = {{20, 60}, {25, 40}, {25, 79}, {10, 20}, {23, 80}};
    Fixture fixture = standardFixture();
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    for (const Size& size : sizes) {
        std::string what = std::to_string(size.columns) + " x " + std::to_string(size.rows);
        resizeTerminal(launcher, size.rows, size.columns);
        const std::string notice = "OrvikPOS needs a terminal of at least 80 x 24; this one is " + what +
                                   ". Make the window larger, or press Q to quit.";
        std::string problem, text;
        int64_t until = millisecondsNow() + 5000;
        do {
            pumpFor(launcher, 20);
            problem = "";
            text = noticeText(launcher, size.rows, size.columns, problem);
        } while ((text != notice || launcher.emulator.cursorVisible) && millisecondsNow() < until);
        EXPECT_EQ(text, notice) << what;
        EXPECT_EQ(problem, "") << what;
        EXPECT_FALSE(launcher.emulator.cursorVisible) << what;
    }
    resizeTerminal(launcher, 25, 80);
    EXPECT_TRUE(waitForGlyphs(launcher, 20, 1, fixture.folder));
    stopLauncher(launcher);
    removeFixture(fixture);
}

// Q at the notice ends through the exit screen, its texts as plain lines
// and a line end, so that the shell's prompt starts on a line of its own.
TEST(ResizeOnATerminal, QAtTheNoticeLeavesTheExitScreensTextsAsLines) {
    Fixture fixture = standardFixture();
    LaunchSettings small;
    small.rows = 20;
    small.columns = 60;
    Launcher launcher;
    startLauncher(launcher, fixture.folder, small);
    ASSERT_TRUE(waitForGlyphs(launcher, 1, 1, "OrvikPOS needs a terminal"));
    typeKeys(launcher, "q");
    ASSERT_TRUE(waitForExit(launcher));
    takeInTheRest(launcher);
    EXPECT_TRUE(WIFEXITED(launcher.status) && WEXITSTATUS(launcher.status) == 0);
    std::string screen;
    for (int row = 1; row <= 20; ++row) screen += trimmed(seenGlyphs(launcher.emulator, row, 1, 60)) + "\n";
    EXPECT_NE(screen.find("Orvik Professional OS v3.2\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" This program was written to be a simple GUI for old DOS"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("OrvikPOS needs"), std::string::npos) << screen;
    int row, column;
    cursorPosition(launcher.emulator, row, column);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(trimmed(seenGlyphs(launcher.emulator, row, 1, 60)), "");
    EXPECT_EQ(trimmed(seenGlyphs(launcher.emulator, row - 1, 1, 60)), "") << "the red bar's row";
    EXPECT_NE(trimmed(seenGlyphs(launcher.emulator, row - 2, 1, 60)), "") << "the about text";
    stopLauncher(launcher);
    removeFixture(fixture);
}

// The screensaver shows the same notice, and its frames once the size is back.
TEST(ResizeOnATerminal, TheScreensaverShowsTheNoticeAndGoesOn) {
    Fixture fixture = standardFixture();
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    typeKeys(launcher, "\x1b");
    ASSERT_TRUE(waitForGlyphs(launcher, 2, 32, std::string(18, ' ')));
    ASSERT_TRUE(waitForHalfBlocks(launcher, 20, 20)) << "the fan on row 20";
    resizeTerminal(launcher, 20, 60);
    EXPECT_TRUE(waitForGlyphs(launcher, 1, 1, "OrvikPOS needs a terminal"));
    resizeTerminal(launcher, 25, 80);
    EXPECT_TRUE(waitForHalfBlocks(launcher, 20, 20)) << "the fan again on row 20";
    EXPECT_NE(seenGlyphs(launcher.emulator, 1, 1, 14), "OrvikPOS needs");
    typeKeys(launcher, "x");
    EXPECT_TRUE(waitForGlyphs(launcher, 2, 32, "Keyboard Commands:"));
    EXPECT_FALSE(launcher.ended);
    stopLauncher(launcher);
    removeFixture(fixture);
}

namespace {

// Rows 1 to 24 of the main screen, the clock's digits aside: what an
// 80 x 24 terminal shows while row 25 is blank.
std::string waitForTopRows(Launcher& launcher, const ExpectedScreen& expected) {
    int64_t until = millisecondsNow() + 5000;
    std::string differences;
    do {
        pumpFor(launcher, 20);
        differences = screenDifferences(launcher.emulator, expected, 1, 24);
    } while (!differences.empty() && millisecondsNow() < until);
    return differences;
}

bool waitForRowStarting(Launcher& launcher, int rows, const std::string& glyphs, int& found) {
    int64_t until = millisecondsNow() + 5000;
    do {
        for (found = 1; found <= rows; ++found)
            if (seenGlyphs(launcher.emulator, found).compare(0, glyphs.size(), glyphs) == 0) return true;
        pumpFor(launcher, 20);
    } while (millisecondsNow() < until);
    return false;
}

LaunchSettings rows24() {
    LaunchSettings settings;
    settings.rows = 24;
    return settings;
}

}  // namespace

// Each screen at 80 x 24: the main screen and a click on it, a command's
// output scrolling, the editor's listing run long, the screensaver, the
// exit screen.
TEST(TwentyFourRows, EachScreenIsShownWithClicksOnTheRowsShown) {
    Fixture fixture = standardFixture();
    fixture.shortcuts[0].commands[3] = "seq 1 60; read answer";
    writeShortcutFile(fixture, 1);
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture, rows24()));
    EXPECT_EQ(waitForTopRows(launcher, expectedMainScreen(fixture, 1)), "") << "the main screen";
    clickAt(launcher, 8, 30);
    EXPECT_TRUE(waitForFile(launcher, ranFile(fixture, 5))) << "a click on row 8 runs shortcut 5";
    const ExpectedScreen pointed = pointerMovedTo(expectedMainScreen(fixture, 1), 8, 30);
    EXPECT_EQ(waitForTopRows(launcher, pointed), "") << "back after the command";

    typeKeys(launcher, "4");
    EXPECT_TRUE(waitForGlyphs(launcher, 23, 1, "60")) << "the output scrolls as on any terminal";
    typeKeys(launcher, "\r");
    EXPECT_EQ(waitForTopRows(launcher, pointed), "") << "after the scrolled output";

    typeKeys(launcher, "\x1b");
    EXPECT_TRUE(waitForHalfBlocks(launcher, 1, 24)) << "the screensaver";
    typeKeys(launcher, "x");
    EXPECT_EQ(waitForTopRows(launcher, pointed), "") << "after the screensaver";

    typeKeys(launcher, "q");
    ASSERT_TRUE(waitForExit(launcher));
    takeInTheRest(launcher);
    EXPECT_EQ(seenGlyphs(launcher.emulator, 1, 26, 51), "Orvik Professional OS v3.2");
    EXPECT_EQ(seenCell(launcher.emulator, 1, 1).background, 4) << "the title bar in red";
    EXPECT_EQ(seenCell(launcher.emulator, 6, 80).background, 4) << "the red bar on row 6";
    int row, column;
    cursorPosition(launcher.emulator, row, column);
    EXPECT_EQ(row * 100 + column, 701);
    stopLauncher(launcher);
    removeFixture(fixture);
}

// An editor's listing that runs down to row 25: rows 2 to 25 are shown, so
// the prompt and the cursor are in sight, and a digit there acts.
TEST(TwentyFourRows, TheEditorsListingShowsItsLastRow) {
    Fixture fixture = standardFixture();
    for (int k = 0; k < 9; ++k) fixture.shortcuts[0].names[k] = std::string(100, 'a' + k);
    writeShortcutFile(fixture, 1);
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture, rows24()));
    typeKeys(launcher, "c");
    int row = 0;
    EXPECT_TRUE(waitForRowStarting(launcher, 24, "Pick program you want to change...", row));
    int cursorRow, cursorColumn;
    cursorPosition(launcher.emulator, cursorRow, cursorColumn);
    EXPECT_EQ(cursorRow, row + 1) << "the cursor under the prompt, on the terminal";
    typeKeys(launcher, "1");
    EXPECT_TRUE(waitForRowStarting(launcher, 24, "Type New Shortcut (Include Path):", row));
    stopLauncher(launcher);
    removeFixture(fixture);
}

// Behind the notice nothing acts: keys, Esc and clicks are dropped; when
// the terminal grows, the screen that was up comes back in full.
TEST(TwentyFourRows, BehindTheNoticeNothingActsButQ) {
    Fixture fixture = standardFixture();
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    resizeTerminal(launcher, 23, 80);
    ASSERT_TRUE(waitForGlyphs(launcher, 1, 1, "OrvikPOS needs a terminal"));
    typeKeys(launcher, "5");
    clickAt(launcher, 8, 60);
    clickAt(launcher, 10, 60);
    typeKeys(launcher, "\x1b");
    pumpFor(launcher, 300);
    typeKeys(launcher, "c");
    pumpFor(launcher, 300);
    EXPECT_FALSE(launcher.ended) << "the click on Quit To DOS";
    EXPECT_EQ(shortcutsRun(fixture), "") << "a key or a click ran a shortcut";
    resizeTerminal(launcher, 25, 80);
    EXPECT_EQ(waitForScreen(launcher, expectedMainScreen(fixture, 1)), "") << "neither the editor nor the screensaver";
    resizeTerminal(launcher, 23, 80);
    ASSERT_TRUE(waitForGlyphs(launcher, 1, 1, "OrvikPOS needs a terminal"));
    typeKeys(launcher, "Q");
    EXPECT_TRUE(waitForExit(launcher));
    stopLauncher(launcher);
    removeFixture(fixture);
}
