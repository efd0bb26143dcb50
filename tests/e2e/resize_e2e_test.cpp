// A terminal smaller than 80 x 25 shows a notice until it is large enough.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "fixture.h"

TEST(ResizeOnATerminal, NoticeWhileTooSmallThenTheWholeScreen) {
    struct Size {
        int rows, columns;
        bool large;
    };
    const Size sizes[] = {{25, 79, false}, {30, 100, true}, {24, 80, false}, {20, 60, false}, {25, 80, true}};
    Fixture fixture = standardFixture();
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    for (const Size& size : sizes) {
        resizeTerminal(launcher, size.rows, size.columns);
        if (!size.large) {
            EXPECT_TRUE(waitForGlyphs(launcher, 1, 1, "OrvikPOS needs a terminal of at least 80 x 25"))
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
    EXPECT_TRUE(waitForGlyphs(launcher, 1, 1, "OrvikPOS needs a terminal of at least 80 x 25"));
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
    const Size sizes[] = {{20, 60}, {25, 40}, {25, 79}, {10, 20}, {24, 80}};
    Fixture fixture = standardFixture();
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    for (const Size& size : sizes) {
        std::string what = std::to_string(size.columns) + " x " + std::to_string(size.rows);
        resizeTerminal(launcher, size.rows, size.columns);
        const std::string notice = "OrvikPOS needs a terminal of at least 80 x 25; this one is " + what +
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
