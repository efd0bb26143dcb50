// Shortcuts run through the command interpreter on a real terminal: over
// the main screen, by key and by click, and back to a fresh screen.
#include <gtest/gtest.h>
#include <fstream>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixture.h"

static std::string ran(const Fixture& fixture, int k) { return fixture.folder + "/Alpha-ran" + std::to_string(k); }

// After a key-launched command the pointer is hidden until the redraw shows it.
static ExpectedScreen withoutPointer(ExpectedScreen screen) {
    screen.cells[13 - 1][41 - 1] = ExpectedCell{' ', 15, 1, true};
    return screen;
}

TEST(CommandsOnATerminal, DigitKeyRunsTheCommandOverTheMainScreen) {
    Fixture fixture = standardFixture();
    fixture.shortcuts[0].commands[0] = "printf 'ran one'; read answer";
    writeShortcutFile(fixture, 1);
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    typeKeys(launcher, "1");
    ASSERT_TRUE(waitForGlyphs(launcher, 2, 1, "ran one"));
    ExpectedScreen during = withoutPointer(expectedMainScreen(fixture, 1));
    for (int c = 1; c <= 7; ++c) during.cells[2 - 1][c - 1] = ExpectedCell{static_cast<uint8_t>("ran one"[c - 1]), 15, 1, true};
    EXPECT_EQ(waitForScreen(launcher, during), "");
    int row, column;
    cursorPosition(launcher.emulator, row, column);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 8);
    EXPECT_TRUE(launcher.emulator.cursorVisible);
    EXPECT_EQ(launcher.emulator.mouseMode, VTERM_PROP_MOUSE_NONE);

    typeKeys(launcher, "\r");
    EXPECT_TRUE(waitForGlyphs(launcher, 2, 32, "Keyboard Commands:"));
    EXPECT_EQ(waitForScreen(launcher, expectedMainScreen(fixture, 1)), "");
    EXPECT_FALSE(launcher.emulator.cursorVisible);
    EXPECT_NE(launcher.emulator.mouseMode, VTERM_PROP_MOUSE_NONE);
    EXPECT_FALSE(launcher.ended);
    stopLauncher(launcher);
    removeFixture(fixture);
}

// The shortcut regions' edges, and cells in no region: a digit key typed
// after such a click is read in the same pass and runs its command alone.
TEST(CommandsOnATerminal, ClicksRunTheShortcutUnderThePointerAndNothingElsewhere) {
    struct Click {
        int row, column;
        int shortcut;  // 0: none
    };
    const Click clicks[] = {
        {8, 27, 5}, {8, 50, 5}, {7, 1, 1}, {7, 25, 1}, {9, 52, 9}, {9, 80, 9}, {8, 26, 0},
        {8, 51, 0}, {11, 30, 0}, {12, 30, 0}, {16, 30, 0}, {20, 5, 0},  {6, 30, 0},
    };
    Fixture fixture = standardFixture();
    fixture.shortcuts[0].commands[2] = "touch Alpha-key3";
    writeShortcutFile(fixture, 1);
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    for (const Click& click : clicks) {
        clickAt(launcher, click.row, click.column);
        typeKeys(launcher, "3");
        std::string marker = fixture.folder + "/Alpha-key3";
        EXPECT_TRUE(waitForFile(launcher, click.shortcut ? ran(fixture, click.shortcut) : marker))
            << "click at row " << click.row << " column " << click.column;
        if (click.shortcut) {
            EXPECT_TRUE(waitForFile(launcher, marker)) << "the key after the click";
        }
        // Commands run one after the other: any the click started wrongly ran before the key's.
        EXPECT_TRUE(waitForGlyphs(launcher, 20, 1, fixture.folder));
        for (int k = 1; k <= 9; ++k) {
            EXPECT_EQ(fileExists(ran(fixture, k)), k == click.shortcut)
                << "shortcut " << k << " after a click at row " << click.row << " column " << click.column;
            unlink(ran(fixture, k).c_str());
        }
        unlink(marker.c_str());
    }
    EXPECT_FALSE(launcher.ended);
    stopLauncher(launcher);
    removeFixture(fixture);
}

// Whether the process waits to write to its terminal: in write() on
// descriptor 1, or polling that one descriptor for room.
static bool waitsToWrite(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string first, second;
    file >> number >> std::hex >> first >> second;
    if (number == SYS_write) return first == "0x1";
#ifdef SYS_poll
    if (number == SYS_poll) return second == "0x1";
#endif
    return number == SYS_ppoll && second == "0x1";
}

// A click and a key that arrive while a pass is between its look at the
// mouse and its key: the terminal's output held stops the launcher in the
// pass's first write, the screen brought up to date as it asks for the
// mouse's state after the clock's next second, having read before it.
TEST(CommandsOnATerminal, AKeyAfterAClickReadLateInAPassWaitsForTheClick) {
    Fixture fixture = standardFixture();
    fixture.shortcuts[0].commands[2] = "touch Alpha-key3";
    writeShortcutFile(fixture, 1);
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    pumpFor(launcher, 50);
    ASSERT_EQ(tcflow(launcher.slave, TCOOFF), 0);
    int64_t until = millisecondsNow() + 3000;
    while (!waitsToWrite(launcher.pid) && millisecondsNow() < until) usleep(1000);
    ASSERT_TRUE(waitsToWrite(launcher.pid)) << "the launcher never wrote the clock's next second";
    clickAt(launcher, 7, 1);
    typeKeys(launcher, "3");
    tcflow(launcher.slave, TCOON);
    EXPECT_TRUE(waitForFile(launcher, fixture.folder + "/Alpha-key3"));
    EXPECT_TRUE(fileExists(ran(fixture, 1))) << "the click before the key";
    EXPECT_FALSE(launcher.ended);
    stopLauncher(launcher);
    removeFixture(fixture);
}

TEST(CommandsOnATerminal, EmptyCommandStartsTheInterpreterForTheUser) {
    Fixture fixture = standardFixture();
    fixture.shortcuts[0].commands[8] = "";
    writeShortcutFile(fixture, 1);
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    typeKeys(launcher, "9");
    ASSERT_TRUE(waitForGlyphs(launcher, 2, 1, "$ "));
    typeKeys(launcher, "echo interactive-$((6*7))\r");
    EXPECT_TRUE(waitForScreenText(launcher, "interactive-42"));
    typeKeys(launcher, "exit\r");
    EXPECT_TRUE(waitForGlyphs(launcher, 2, 32, "Keyboard Commands:"));
    EXPECT_EQ(waitForScreen(launcher, expectedMainScreen(fixture, 1)), "");
    stopLauncher(launcher);
    removeFixture(fixture);
}

// Ctrl-C and Ctrl-Z reach the command, which is in the terminal's
// foreground: the one ends it, the other stops it and the launcher lets it go on.
TEST(CommandsOnATerminal, InterruptEndsTheCommandAndAStopLetsItGoOn) {
    Fixture fixture = standardFixture();
    fixture.shortcuts[0].commands[3] = "printf 'sleeping'; sleep 30";
    fixture.shortcuts[0].commands[5] = "printf 'stopping'; kill -STOP $$; printf ' went on'; read answer";
    writeShortcutFile(fixture, 1);
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    typeKeys(launcher, "4");
    ASSERT_TRUE(waitForGlyphs(launcher, 2, 1, "sleeping"));
    kill(launcher.pid, SIGINT);  // ignored while the command runs, as system() does
    kill(launcher.pid, SIGQUIT);
    // A while for the signals to act, had the launcher not ignored them: nothing to wait for.
    pumpFor(launcher, 200);
    EXPECT_FALSE(launcher.ended);
    typeKeys(launcher, "\x03");
    EXPECT_TRUE(waitForGlyphs(launcher, 2, 32, "Keyboard Commands:", 3000));
    EXPECT_FALSE(launcher.ended) << "a launcher that took the signals would be gone before it drew again";

    typeKeys(launcher, "6");
    EXPECT_TRUE(waitForGlyphs(launcher, 2, 1, "stopping went on"));
    typeKeys(launcher, "\r");
    EXPECT_TRUE(waitForGlyphs(launcher, 2, 1, std::string(31, ' ') + "Keyboard Commands:"));
    EXPECT_EQ(waitForScreen(launcher, expectedMainScreen(fixture, 1)), "");
    stopLauncher(launcher);
    removeFixture(fixture);
}

TEST(CommandsOnATerminal, ComspecNamesTheInterpreterByItsPathOrAlongPath) {
    struct Case {
        const char* what;
        bool bareName;  // else the full path
    };
    const Case cases[] = {{"a full path", false}, {"a name found along PATH", true}};
    for (const Case& c : cases) {
        Fixture fixture = standardFixture();
        // A file of that name without execute permission comes first along PATH and is passed over.
        mkdir((fixture.folder + "/first").c_str(), 0755);
        mkdir((fixture.folder + "/bin").c_str(), 0755);
        writeBytes(fixture.folder + "/first/orvik-interpreter", "#!/bin/sh\nprintf wrong > arguments\n");
        writeBytes(fixture.folder + "/bin/orvik-interpreter", "#!/bin/sh\nprintf '%s|' \"$@\" > arguments\n");
        chmod((fixture.folder + "/first/orvik-interpreter").c_str(), 0644);
        chmod((fixture.folder + "/bin/orvik-interpreter").c_str(), 0755);
        fixture.shortcuts[0].commands[1] = "echo a, b";
        writeShortcutFile(fixture, 1);
        LaunchSettings settings;
        settings.comspec = c.bareName ? "orvik-interpreter" : fixture.folder + "/bin/orvik-interpreter";
        settings.environment = {"PATH=" + fixture.folder + "/first:" + fixture.folder + "/bin:/usr/bin:/bin"};
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture, settings)) << c.what;
        typeKeys(launcher, "2");
        int64_t until = millisecondsNow() + 5000;
        while (readBytes(fixture.folder + "/arguments").empty() && millisecondsNow() < until) pumpFor(launcher, 20);
        EXPECT_EQ(readBytes(fixture.folder + "/arguments"), "-c|echo a, b|") << c.what;
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

TEST(CommandsOnATerminal, InterpreterThatCannotStartIsTheErrorScreen) {
    Fixture fixture = standardFixture();
    LaunchSettings settings;
    settings.comspec = fixture.folder + "/no-such-interpreter";
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture, settings));
    typeKeys(launcher, "5");
    EXPECT_TRUE(waitForGlyphs(launcher, 1, 1, "Something horribly wrong happened"));
    EXPECT_FALSE(fileExists(ran(fixture, 5)));
    typeKeys(launcher, " ");
    ASSERT_TRUE(waitForExit(launcher));
    takeInTheRest(launcher);
    EXPECT_TRUE(WIFEXITED(launcher.status) && WEXITSTATUS(launcher.status) == 1);
    EXPECT_EQ(seenGlyphs(launcher.emulator, 1, 26, 51), "Orvik Professional OS v3.2");
    EXPECT_TRUE(writtenLast(launcher, "orvikpos: " + settings.comspec +
                                          ": cannot run the command interpreter: No such file or directory\r\n"));
    stopLauncher(launcher);
    removeFixture(fixture);
}
