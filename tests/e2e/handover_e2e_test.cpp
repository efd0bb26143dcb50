// The terminal handed to a command and to whatever runs after the launcher:
// no mouse report of the launcher's reaches them, and the modes a command
// leaves behind spoil neither the launcher's screen nor the shell's after it.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "fixture.h"

namespace {

// What waits in the terminal's input for the program that reads it next.
std::string leftForTheNextProgram(Launcher& launcher) {
    struct termios raw;
    tcgetattr(launcher.slave, &raw);
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(launcher.slave, TCSANOW, &raw);
    // Typed now, the mark reaches the reader behind everything typed before.
    const std::string mark = "\x1b]7777;all typed\x07";
    typeKeys(launcher, mark);
    std::string left;
    int64_t until = millisecondsNow() + 5000;
    while (left.find(mark) == std::string::npos && millisecondsNow() < until) {
        char buffer[256];
        ssize_t n = read(launcher.slave, buffer, sizeof buffer);
        if (n > 0) left.append(buffer, static_cast<size_t>(n));
        struct pollfd input = {launcher.slave, POLLIN, 0};
        if (n <= 0) poll(&input, 1, 20);
    }
    return left.substr(0, left.find(mark));
}

// Shortcut 5 reads whatever reaches it for 0.3 s into a file.
const char readingCommand[] = "stty -icanon -echo min 0 time 3; cat > Alpha-got5; stty icanon echo; touch Alpha-done5";

// The terminal sends 'first', then 4 ms later 'second', before it has read
// anything the launcher wrote meanwhile: a real terminal sends a click's
// release while it has not yet seen reporting turned off.
TEST(HandOver, NoMouseReportReachesTheNextProgram) {
    struct Case {
        const char* what;
        std::string first, second;
        bool quits;     // else shortcut 5 runs
        int folderAfter;
        int pointerRow, pointerColumn;  // after the command
    };
    const Case cases[] = {
        {"a click on =|Quit To DOS|=, its release 4 ms after the press", pressBytes(10, 60), releaseBytes(10, 60),
         true, 1, 0, 0},
        {"a click on shortcut 5, its release 4 ms after the press", pressBytes(8, 30), releaseBytes(8, 30), false, 1,
         8, 30},
        {"the mouse moved while the digit 5 is pressed", "5" + motionBytes(12, 30),
         motionBytes(12, 31) + motionBytes(12, 32), false, 1, 12, 30},
        {"a key typed during the release is kept for the launcher", pressBytes(8, 30), releaseBytes(8, 30) + "@",
         false, 2, 8, 30},
        {"q and a release after it", "q", releaseBytes(10, 60) + motionBytes(12, 30), true, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Fixture fixture = standardFixture();
        fixture.shortcuts[0].commands[4] = readingCommand;
        writeShortcutFile(fixture, 1);
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture)) << c.what;
        typeKeys(launcher, c.first);
        usleep(4000);
        typeKeys(launcher, c.second);
        if (c.quits) {
            ASSERT_TRUE(waitForExit(launcher)) << c.what;
            takeInTheRest(launcher);
            EXPECT_EQ(shownBytes(leftForTheNextProgram(launcher)), "") << c.what;
            EXPECT_EQ(seenGlyphs(launcher.emulator, 7), std::string(80, ' ')) << c.what << ": nothing echoed";
        } else {
            std::string got = fixture.folder + "/Alpha-got5", done = fixture.folder + "/Alpha-done5";
            ASSERT_TRUE(waitForFile(launcher, done)) << c.what;
            EXPECT_EQ(shownBytes(readBytes(got)), "") << c.what << ": the command read it";
            ExpectedScreen expected =
                pointerMovedTo(expectedMainScreen(fixture, c.folderAfter), c.pointerRow, c.pointerColumn);
            EXPECT_EQ(waitForScreen(launcher, expected), "") << c.what;
            EXPECT_FALSE(launcher.ended) << c.what;
        }
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

// A command that leaves a mode on: the main screen after it is drawn as
// ever, and after quitting, what the next program writes lands as it would
// on a fresh terminal.
TEST(HandOver, ModesACommandLeavesAreResetWhenTheLauncherComesBack) {
    struct Case {
        const char* what;
        const char* command;  // what the command writes
        std::string nextWrites;
        int row, column;
        std::string glyphs;  // seen there afterwards
    };
    const Case cases[] = {
        {"insert mode", "\\033[4h", "\x1b[8;1HXYZ\x1b[8;1HA", 8, 1, "AYZ"},
        {"origin mode in a scroll region", "\\033[5;20r\\033[?6h", "\x1b[1;1HO", 1, 1, "O"},
        {"autowrap off", "\\033[?7l", "\x1b[8;1H" + std::string(120, 'w') + "v", 9, 1, "v"},
        {"the alternate screen", "\\033[?1049h", "", 1, 26, "Orvik Professional OS v3.2"},
        {"G0 the line drawing set", "\\033(0", "\x1b[8;1Hq", 8, 1, "q"},
        {"shifted out to G1", "\\033)0\\016", "\x1b[8;1Hq", 8, 1, "q"},
        {"inverse and blinking", "\\033[7;5m", "", 1, 1, " "},
        {"the UTF-8 mouse encoding", "\\033[?1005h", "", 1, 1, " "},
        {"the decimal mouse encoding", "\\033[?1015h", "", 1, 1, " "},
    };
    for (const Case& c : cases) {
        Fixture fixture = standardFixture();
        fixture.shortcuts[0].commands[0] = std::string("printf '") + c.command + "'";
        writeShortcutFile(fixture, 1);
        LaunchSettings wide;
        wide.rows = 30;
        wide.columns = 120;  // so that a mouse encoding shows in the columns past 95
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture, wide)) << c.what;
        typeKeys(launcher, "1");
        ASSERT_TRUE(waitForGlyphs(launcher, 20, 1, fixture.folder)) << c.what;
        ASSERT_TRUE(waitForClockTick(launcher)) << c.what;  // whose rewrite an insert mode would shift
        EXPECT_EQ(waitForScreen(launcher, expectedMainScreen(fixture, 1)), "") << c.what;
        EXPECT_FALSE(launcher.emulator.altScreen) << c.what;

        typeKeys(launcher, "q");
        ASSERT_TRUE(waitForExit(launcher)) << c.what;
        takeInTheRest(launcher);
        EXPECT_FALSE(launcher.emulator.altScreen) << c.what << ", after quitting";
        feedEmulator(launcher.emulator, c.nextWrites.data(), c.nextWrites.size());
        EXPECT_EQ(seenGlyphs(launcher.emulator, c.row, c.column, c.column + static_cast<int>(c.glyphs.size()) - 1),
                  c.glyphs)
            << c.what << ", after quitting";
        // A program that turns plain reporting on gets the plain encoding.
        feedEmulator(launcher.emulator, "\x1b[?1000h", 8);
        EXPECT_EQ(shownBytes(mousePressReport(launcher.emulator, 10, 100)), shownBytes(std::string("\x1b[M ") + char(32 + 100) + char(32 + 10)))
            << c.what << ", after quitting";
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

// A terminal that never answers the cursor position query costs a bounded
// wait at each hand-over, no more.
TEST(HandOver, ATerminalThatNeverAnswersIsWaitedForBriefly) {
    Fixture fixture = standardFixture();
    LaunchSettings silent;
    silent.emulatorAnswers = false;
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture, silent));
    int64_t started = millisecondsNow();
    typeKeys(launcher, "1");
    EXPECT_TRUE(waitForFile(launcher, fixture.folder + "/Alpha-ran1"));
    EXPECT_LT(millisecondsNow() - started, 2000) << "milliseconds to the command";
    ASSERT_TRUE(waitForGlyphs(launcher, 20, 1, fixture.folder));
    started = millisecondsNow();
    typeKeys(launcher, "q");
    EXPECT_TRUE(waitForExit(launcher));
    EXPECT_LT(millisecondsNow() - started, 2000) << "milliseconds to the end";
    EXPECT_TRUE(WIFEXITED(launcher.status) && WEXITSTATUS(launcher.status) == 0);
    stopLauncher(launcher);
    removeFixture(fixture);
}


// The modes are reset for the terminal as it is when the launcher takes it
// back: a window made larger while a command ran gets a scroll region of its
// new height, so the next program and the shell scroll the whole screen.
TEST(HandOver, TheScrollRegionFollowsAResizeDuringACommand) {
    Fixture fixture = standardFixture();
    fixture.shortcuts[0].commands[0] = "echo running; sleep 1";
    writeShortcutFile(fixture, 1);
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    typeKeys(launcher, "1");
    ASSERT_TRUE(waitForScreenText(launcher, "running"));
    resizeTerminal(launcher, 40, 100);
    ASSERT_TRUE(waitForGlyphs(launcher, 2, 32, "Keyboard Commands:", 5000));
    typeKeys(launcher, "q");
    ASSERT_TRUE(waitForExit(launcher));
    takeInTheRest(launcher);
    const char next[] = "\x1b[40;1Hx\n";
    feedEmulator(launcher.emulator, next, sizeof next - 1);
    EXPECT_EQ(seenGlyphs(launcher.emulator, 39, 1, 1), "x") << "a line end on row 40 scrolls rows 1 to 40";
    stopLauncher(launcher);
    removeFixture(fixture);
}
}  // namespace
