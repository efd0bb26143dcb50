// The main screen on real terminals: its cells and colours, the clock, the
// pointer, and what an idle second writes.
#include <gtest/gtest.h>
#include <time.h>

#include "fixture.h"

// Names the kind in failure messages; the first two kinds differ only in COLORTERM.
static std::string describe(const LaunchSettings& settings) {
    return settings.term + (settings.colorterm.empty() ? "" : " COLORTERM=" + settings.colorterm);
}

TEST(MainScreenOnATerminal, MatchesItsLayoutOnEachKindOfTerminal) {
    // The first kind keeps the defaults, xterm-256color without COLORTERM.
    LaunchSettings kinds[6];
    kinds[1].colorterm = "truecolor";
    kinds[2].term = "xterm";
    kinds[3].term = "linux";
    kinds[4].term = "tmux-256color";
    kinds[5].term = "screen";
    for (const LaunchSettings& kind : kinds) {
        Fixture fixture = standardFixture();
        Launcher launcher;
        // EXPECT, not ASSERT, so a kind that fails to start does not keep the others from being
        // tried.
        EXPECT_TRUE(startAtMainScreen(launcher, fixture, kind)) << describe(kind);
        // The expected screen has the pointer at row 13, column 41, where it stands before any
        // motion. A launcher that found no mouse draws none, so that cell becomes a plain blank.
        // Screen positions count from 1 and the cells array from 0, hence the subtractions.
        ExpectedScreen expected = expectedMainScreen(fixture, 1);
        // The Linux console has a mouse only through gpm.
        if (launcher.written.find("Mouse not found") != std::string::npos)
            expected.cells[13 - 1][41 - 1] = ExpectedCell{' ', 15, 1, true};
        EXPECT_EQ(waitForScreen(launcher, expected), "") << describe(kind);
        EXPECT_FALSE(launcher.emulator.cursorVisible) << describe(kind);
        // Only the kind with COLORTERM has to show exact colours. ASSERT stops at the first wrong
        // cell instead of reporting up to 2000 of them.
        if (!kind.colorterm.empty()) {
            for (int r = 1; r <= 25; ++r)
                for (int c = 1; c <= 80; ++c)
                    ASSERT_TRUE(seenCell(launcher.emulator, r, c).exactColour) << "row " << r << " column " << c;
        }
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

static int secondsOfDay(const std::string& clock) {
    // -1 lies outside the range of a day's seconds, so a caller can tell a text of the wrong
    // shape; 01:02:03 gives 3723.
    if (clock.size() != 8 || clock[2] != ':' || clock[5] != ':') return -1;
    return std::stoi(clock.substr(0, 2)) * 3600 + std::stoi(clock.substr(3, 2)) * 60 + std::stoi(clock.substr(6, 2));
}

static std::string localNow(const char* format) {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    // The two formats used here need 8 and 10 characters and the closing null.
    char text[32];
    strftime(text, sizeof text, format, &local);
    return text;
}

TEST(MainScreenOnATerminal, ClockFollowsTheSystemClock) {
    Fixture fixture = standardFixture();
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    std::string first = seenGlyphs(launcher.emulator, 1, 1, 8);
    int shown = secondsOfDay(first);
    int now = secondsOfDay(localNow("%H:%M:%S"));
    ASSERT_GE(shown, 0) << first;
    // The launcher may be a second off the test's reading. Across midnight, 23:59:59 against
    // 00:00:00 differs by 86399, which the remainder turns into 0.
    EXPECT_LE(abs(now - shown) % 86399, 1) << first;
    EXPECT_EQ(seenGlyphs(launcher.emulator, 1, 71, 80), localNow("%m-%d-%Y"));
    int64_t until = millisecondsNow() + 2000;
    while (seenGlyphs(launcher.emulator, 1, 1, 8) == first && millisecondsNow() < until) pumpFor(launcher, 20);
    std::string next = seenGlyphs(launcher.emulator, 1, 1, 8);
    EXPECT_NE(next, first) << "the clock stood still for two seconds";
    // Adding a day before the remainder carries midnight: from 86399 to 0 gives 1.
    EXPECT_EQ((secondsOfDay(next) - shown + 86400) % 86400, 1) << first << " then " << next;
    stopLauncher(launcher);
    removeFixture(fixture);
}

TEST(MainScreenOnATerminal, AnIdleLauncherWritesOnlyTheClock) {
    Fixture fixture = standardFixture();
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    // Recording starts just after a tick, so that writes from the start-up are not counted as idle
    // ones.
    ASSERT_TRUE(waitForClockTick(launcher));
    launcher.emulator.recordDamage = true;
    for (int tick = 1; tick <= 3; ++tick) ASSERT_TRUE(waitForClockTick(launcher)) << "tick " << tick;
    for (const auto& cell : launcher.emulator.damaged) {
        // Row 1 holds the time in columns 1 to 8 and the date from column 71 on; both may be
        // rewritten.
        bool clock = cell.first == 1 && (cell.second <= 8 || cell.second >= 71);
        EXPECT_TRUE(clock) << "row " << cell.first << " column " << cell.second << " written while idle";
    }
    // The last digit of the seconds changes at each tick. Without this check, a recording that
    // stayed empty would pass the loop above.
    EXPECT_TRUE(launcher.emulator.damaged.count({1, 8}));
    EXPECT_EQ(screenDifferences(launcher.emulator, expectedMainScreen(fixture, 1)), "");
    stopLauncher(launcher);
    removeFixture(fixture);
}

// The DOS text pointer: the cell's colours through the masks 77FFh and 7700h.
static void expectPointerAt(const Launcher& launcher, const ExpectedScreen& screen, int row, int column) {
    const ExpectedCell& under = screen.cells[row - 1][column - 1];
    SeenCell seen = seenCell(launcher.emulator, row, column);
    EXPECT_EQ(seen.glyph, under.glyph) << "row " << row << " column " << column;
    if (under.glyph != ' ') {  // a blank's foreground cannot be seen
        // The first mask drops the bright bit and the second inverts the other three, so 15 on 1
        // shows as 0 on 6.
        EXPECT_EQ(seen.foreground, 7 - (under.foreground & 7)) << "row " << row << " column " << column;
    }
    EXPECT_EQ(seen.background, 7 - (under.background & 7)) << "row " << row << " column " << column;
}

TEST(MainScreenOnATerminal, PointerFollowsTheMouseWithinItsLimits) {
    struct Move {
        int row, column;        // reported by the terminal
        int shownRow, shownColumn;  // where the pointer stands
    };
    // The pointer keeps to rows 2 to 24 and columns 2 to 79: a report at 1, 1 shows it at 2, 2,
    // and one at 25, 80 shows it at 24, 79. The last move checks that it leaves the corner again.
    const Move moves[] = {{5, 10, 5, 10}, {8, 30, 8, 30}, {1, 1, 2, 2}, {25, 80, 24, 79}, {15, 4, 15, 4}};
    Fixture fixture = standardFixture();
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    ExpectedScreen screen = expectedMainScreen(fixture, 1);
    ExpectedScreen plain = screen;
    // The same screen without a pointer, its starting cell put back to the blank beneath.
    plain.cells[13 - 1][41 - 1] = ExpectedCell{' ', 15, 1, true};
    for (const Move& move : moves) {
        typeKeys(launcher, motionBytes(move.row, move.column));
        EXPECT_EQ(waitForScreen(launcher, pointerMovedTo(screen, move.shownRow, move.shownColumn)), "")
            << "pointer moved to row " << move.row << " column " << move.column;
        // Compared with the plain screen, so a pointer left behind at its former place is found.
        // The cell it stands on now is left out here and checked by expectPointerAt.
        ExpectedScreen rest = plain;
        rest.cells[move.shownRow - 1][move.shownColumn - 1].compared = false;
        EXPECT_EQ(screenDifferences(launcher.emulator, rest), "") << "pointer moved to row " << move.row
                                                                  << " column " << move.column;
        expectPointerAt(launcher, plain, move.shownRow, move.shownColumn);
    }
    stopLauncher(launcher);
    removeFixture(fixture);
}

TEST(MainScreenOnATerminal, StartUpMessagesComeAsPlainLinesBeforeTheScreen) {
    Fixture fixture = standardFixture();
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    // The log still has these lines after the clear has wiped them from the screen. Matching them
    // as one run also shows that no "Mouse not found" came between.
    size_t messages = launcher.written.find(
        "Initialize Setting File\r\nInitialize Screen\r\nGetting Mouse Data\r\nOpen the Shortcut file\r\n");
    EXPECT_NE(messages, std::string::npos);
    EXPECT_LT(messages, launcher.written.find("\x1b[H\x1b[2J"));  // the first clear
    stopLauncher(launcher);
    removeFixture(fixture);
}

// A terminal without mouse reports: "Mouse not found", no pointer, and the
// keyboard alone drives the launcher.
TEST(MainScreenOnATerminal, WithoutAMouseTheKeyboardAloneWorks) {
    Fixture fixture = standardFixture();
    LaunchSettings ansi;
    ansi.term = "ansi";
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture, ansi));
    // The message has to stand between these two lines, where a start with a mouse writes nothing.
    EXPECT_NE(launcher.written.find("Getting Mouse Data\r\nMouse not found\r\nOpen the Shortcut file\r\n"),
              std::string::npos);
    // The launcher must not have switched mouse reports on in the emulator either.
    EXPECT_EQ(launcher.emulator.mouseMode, VTERM_PROP_MOUSE_NONE);
    typeKeys(launcher, "#");
    // Waiting for the folder's name first shows that the key was taken, before the whole screen is
    // compared.
    EXPECT_TRUE(waitForGlyphs(launcher, 6, 30, "Current Folder: Gamma"));
    ExpectedScreen expected = expectedMainScreen(fixture, 3);
    // Without a mouse no pointer is drawn, so its starting cell is blank.
    expected.cells[13 - 1][41 - 1] = ExpectedCell{' ', 15, 1, true};
    // A terminal that wraps at once cannot be written in its last cell without scrolling.
    expected.cells[25 - 1][80 - 1].compared = false;
    EXPECT_EQ(waitForScreen(launcher, expected), "");
    stopLauncher(launcher);
    removeFixture(fixture);
}
