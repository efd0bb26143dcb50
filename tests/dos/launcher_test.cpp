// The launcher as a DOS program in DOSBox: start-up, commands, folders, the
// exit and error screens, the command interpreter.
#include <gtest/gtest.h>

#include "dosbox.h"
#include "fixture.h"
#include "machine.h"

namespace {

void expectFinished(const DosBoxRun& run) { ASSERT_TRUE(run.finished) << "DOSBox did not finish:\n" << run.log; }

// The mouse driver's text pointer: the cell's colours through its masks.
uint8_t underPointer(uint8_t colour) { return (colour & 0x77) ^ 0x77; }

TEST(DosLauncher, StartsToTheMainScreenAsTheUserSeesIt) {
    std::string drive = launcherDrive(scenarioName());
    // The first keyboard check comes after the main screen and a clock refresh.
    DosBoxRun run = runDosBox(drive, {"SNAPAT T 1 SEEN.DMP", "KEYS q", "ORVIKPOS"});
    expectFinished(run);
    ScreenShot shot = readSnapshot(onDrive(drive, "POS\\SEEN.DMP"));
    // The driver starts the pointer in the middle, (320, 100): row 13, column 41.
    Cell pointer = shot.cells[12][40];
    EXPECT_EQ(pointer.glyph, ' ');
    EXPECT_EQ(pointer.colour, underPointer(colourPair(15, 1))) << "the pointer is shown on the main screen";
    shot.cells[12][40].colour = colourPair(15, 1);
    expectMainScreen(shot, 1);
    EXPECT_FALSE(shot.cursorVisible) << "the main screen hides the cursor";
    EXPECT_EQ(shot.cursorRow, 2);
    EXPECT_EQ(shot.cursorColumn, 1);
}

// The snapshot comes as start-up sets the mouse limits, after the reset and
// after the "Mouse not found" that a reset without a driver would bring.
TEST(DosLauncher, StartUpWritesItsMessagesFromTheCursorDosLeftAndFindsTheMouse) {
    std::string drive = launcherDrive(scenarioName());
    DosBoxRun run = runDosBox(drive, {"SNAPAT M 1 STARTUP.DMP", "SNAP BEFORE.DMP", "KEYS q", "ORVIKPOS"});
    expectFinished(run);
    ScreenShot before = readSnapshot(onDrive(drive, "POS\\BEFORE.DMP"));
    ScreenShot startUp = readSnapshot(onDrive(drive, "POS\\STARTUP.DMP"));
    ASSERT_EQ(before.cursorColumn, 1);
    ASSERT_LE(before.cursorRow, 20) << "room for the messages below the prompt";
    int row = before.cursorRow;
    ScreenShot expected = before;
    paint(expected, row, 1, "Initialize Setting File", 7, 0);
    paint(expected, row + 1, 1, "Initialize Screen", 7, 0);
    paint(expected, row + 2, 1, "Getting Mouse Data", 15, 1);
    Cell& pointer = expected.cells[12][40];  // shown again after the reset, in the middle
    pointer.colour = underPointer(pointer.colour);
    expectRows(startUp, expected, 1, 25);
    EXPECT_EQ(startUp.cursorRow, row + 3) << "no \"Mouse not found\": reset answered as a driver";
}

TEST(DosLauncher, ADigitKeyRunsItsCommandOverTheMainScreen) {
    std::string drive = launcherDrive(scenarioName());
    DosBoxRun run = runDosBox(drive, {"KEYS 1q", "ORVIKPOS"});
    expectFinished(run);
    ScreenShot shot = readSnapshot(onDrive(drive, "POS\\MAIN.DMP"));
    // Before the command the pointer was hidden, and the cursor stands where
    // the poll loop left it.
    expectMainScreen(shot, 1);
    EXPECT_EQ(shot.cursorRow, 2);
    EXPECT_EQ(shot.cursorColumn, 1);
    EXPECT_EQ(shot.mode, 3);
}

TEST(DosLauncher, ACommandsOutputIsClearedByTheRedrawWhenItReturns) {
    std::string drive = launcherDrive(scenarioName());
    DosBoxRun run = runDosBox(drive, {"KEYS 21q", "ORVIKPOS"});
    expectFinished(run);
    ScreenShot over = readSnapshot(onDrive(drive, "POS\\OVER.DMP"));
    EXPECT_EQ(rowText(over, 2).substr(0, 31), "Hello from a shortcut          ")
        << "the output starts at row 2, column 1, over the help text";
    EXPECT_EQ(colourRuns(over, 2), colourRuns(expectedFixtureScreen(1, over), 2))
        << "the output takes the colours the cells hold";
    EXPECT_EQ(over.cursorRow, 3);
    expectRows(over, expectedFixtureScreen(1, over), 3, 20);
    expectMainScreen(readSnapshot(onDrive(drive, "POS\\MAIN.DMP")), 1);
}

TEST(DosLauncher, AnEmptyCommandStartsTheInterpreterForTheUser) {
    std::string drive = launcherDrive(scenarioName());
    // Shortcut 7 has no command: the prompt takes a command and "exit", then
    // the launcher is back.
    DosBoxRun run = runDosBox(drive, {"KEYS 7md T^rexit^r1q", "ORVIKPOS"});
    expectFinished(run);
    EXPECT_TRUE(fileExists(onDrive(drive, "POS\\T"))) << "the command typed at the prompt ran";
    expectMainScreen(readSnapshot(onDrive(drive, "POS\\MAIN.DMP")), 1);
}

TEST(DosLauncher, FolderKeysSwitchToTheirFolder) {
    struct Case {
        const char* keys;
        int folder;
        const char* snapshot;
    } cases[] = {{"@1q", 2, "POS\\FOLDER2.DMP"}, {"#1q", 3, "POS\\FOLDER3.DMP"}, {"#!1q", 1, "POS\\MAIN.DMP"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("keys ") + c.keys);
        std::string drive = launcherDrive(scenarioName() + std::to_string(c.folder));
        DosBoxRun run = runDosBox(drive, {std::string("KEYS ") + c.keys, "ORVIKPOS"});
        expectFinished(run);
        expectMainScreen(readSnapshot(onDrive(drive, c.snapshot)), c.folder);
    }
}

TEST(DosLauncher, QuitLeavesTheExitScreenAndStatusZero) {
    std::string drive = launcherDrive(scenarioName());
    DosBoxRun run = runDosBox(drive, {"KEYS q", "ORVIKPOS", recordExitStatus, "SNAP EXIT.DMP"});
    expectFinished(run);
    expectExitScreen(readSnapshot(onDrive(drive, "POS\\EXIT.DMP")));
    EXPECT_FALSE(exitStatusWasOne(drive)) << "exit status 0";
}

TEST(DosLauncher, WithoutFoldersDatTheErrorScreenWaitsForAKeyThenTheExitScreenEnds) {
    std::string drive = launcherDrive(scenarioName());
    std::remove(onDrive(drive, "POS\\FOLDERS.DAT").c_str());
    DosBoxRun run = runDosBox(drive, {"SNAPAT T 1 ERROR.DMP", "KEYS x", "ORVIKPOS",
                                      recordExitStatus, "SNAP EXIT.DMP"});
    expectFinished(run);
    ScreenShot error = readSnapshot(onDrive(drive, "POS\\ERROR.DMP"));
    ScreenShot expected = blankScreen(7, 0);
    paint(expected, 1, 1, "Something horribly wrong happened, something that I did NOT expect.", 7, 0);
    paint(expected, 2, 1, std::string("Please send an e-mail to ") + ORVIK_CONTACT_EMAIL + " describing what happened.", 7, 0);
    expectRows(error, expected, 1, 25);
    ScreenShot exit = readSnapshot(onDrive(drive, "POS\\EXIT.DMP"));
    expectExitScreen(exit);
    EXPECT_EQ(keysWaiting(onDrive(drive, "POS\\EXIT.DMP")), 0) << "the key that left the error screen was consumed";
    EXPECT_TRUE(exitStatusWasOne(drive)) << "exit status 1 after an error";
}

// The texts live in what the 64 KiB segment leaves after code, data and
// stack; a name that outgrows it ends at the error screen, one that fits shows.
TEST(DosLauncher, ATextLargerThanTheHeapIsARunTimeError) {
    for (size_t length : {8000u, 50000u}) {
        SCOPED_TRACE("a name of " + std::to_string(length) + " bytes");
        std::string drive = launcherDrive(scenarioName() + std::to_string(length));
        FixtureFolder tools = fixtureFolders[0];
        tools.names[8] = std::string(length, 'N');
        writeShortcutFile(drive, tools);
        DosBoxRun run = runDosBox(drive, {"KEYS 1xq", "ORVIKPOS", "SNAP EXIT.DMP"});
        expectFinished(run);
        expectExitScreen(readSnapshot(onDrive(drive, "POS\\EXIT.DMP")));
        EXPECT_EQ(fileExists(onDrive(drive, "POS\\MAIN.DMP")), length == 8000);
    }
}

TEST(DosLauncher, TheScreensaverWithoutVgaIsARunTimeErrorInTextMode) {
    std::string drive = launcherDrive(scenarioName());
    DosBoxRun run = runDosBox(drive, {"SNAPAT t 2 ERROR.DMP", "KEYS ^ex", "ORVIKPOS", "SNAP EXIT.DMP"}, 30, "cga");
    expectFinished(run);
    ScreenShot error = readSnapshot(onDrive(drive, "POS\\ERROR.DMP"));
    EXPECT_EQ(error.mode, 3);
    EXPECT_EQ(rowText(error, 1).substr(0, 34), "Something horribly wrong happened,");
    expectExitScreen(readSnapshot(onDrive(drive, "POS\\EXIT.DMP")));
}

// The largest free block, 30 KiB, cannot hold code, data, heap and stack:
// one line from DOS, status 1, and the key typed for it still waiting.
TEST(DosLauncher, AMemoryBlockTooSmallEndsWithOneDosLineAndStatusOne) {
    std::string drive = launcherDrive(scenarioName());
    DosBoxRun run = runDosBox(drive, {"HOG 16 30", "SNAP BEFORE.DMP", "KEYS q", "ORVIKPOS",
                                      recordExitStatus, "SNAP AFTER.DMP"});
    expectFinished(run);
    ScreenShot before = readSnapshot(onDrive(drive, "POS\\BEFORE.DMP"));
    ScreenShot after = readSnapshot(onDrive(drive, "POS\\AFTER.DMP"));
    ScreenShot expected = before;
    paint(expected, before.cursorRow, 1, "Not enough memory", 7, 0);
    expectRows(after, expected, 1, before.cursorRow + 1);
    EXPECT_EQ(after.cursorRow, before.cursorRow + 1);
    EXPECT_EQ(keysWaiting(onDrive(drive, "POS\\AFTER.DMP")), 1) << "nothing read the keyboard";
    EXPECT_TRUE(exitStatusWasOne(drive)) << "exit status 1";
}

// A command that leaves the display in another state: the launcher's screens
// (as a command run over the main screen finds it) and the DOS prompt after
// it are in 80 x 25 colour text on page 0, in the BIOS's colours and font.
TEST(DosLauncher, ACommandThatLeavesAnotherVideoStateGetsTheTextScreenBack) {
    const std::string shown = "3 80 25 page=0 start=0 blink=1 blue=0,0,42 font=rom";
    for (const char* how : {"13", "1", "50", "P", "S", "B", "D", "F"}) {
        SCOPED_TRACE(std::string("VMODE ") + how);
        std::string drive = launcherDrive(scenarioName() + how);
        FixtureFolder tools = fixtureFolders[0];
        tools.commands[7] = std::string("VMODE ") + how;
        tools.commands[8] = "VMODE ? SEEN.TXT";
        writeShortcutFile(drive, tools);
        DosBoxRun run = runDosBox(drive, {"KEYS 891q", "ORVIKPOS", "SNAP EXIT.DMP", "VMODE ? MODE.TXT"});
        expectFinished(run);
        expectMainScreen(readSnapshot(onDrive(drive, "POS\\MAIN.DMP")), 1);
        expectExitScreen(readSnapshot(onDrive(drive, "POS\\EXIT.DMP")));
        EXPECT_EQ(readFile(onDrive(drive, "POS\\SEEN.TXT")), shown) << "the main screen";
        EXPECT_EQ(readFile(onDrive(drive, "POS\\MODE.TXT")), shown) << "the prompt";
    }
}

// A command line of n characters that leaves a file of n - 14 X's behind.
std::string echoCommand(size_t length) { return "ECHO " + std::string(length - 14, 'X') + ">LONG.TXT"; }

// The DOS command tail holds "/C", a blank and 123 characters before its CR.
TEST(DosLauncher, CommandLinesThatFitTheCommandTailRunWholeAndLongerOnesAreRunTimeErrors) {
    for (size_t length : {123u, 124u, 125u}) {
        SCOPED_TRACE("a command line of " + std::to_string(length) + " characters");
        std::string drive = launcherDrive(scenarioName() + std::to_string(length));
        FixtureFolder tools = fixtureFolders[0];
        tools.commands[2] = echoCommand(length);
        writeShortcutFile(drive, tools);
        // It runs, x does nothing, q quits; or the error screen, and x ends it.
        DosBoxRun run = runDosBox(drive, {"KEYS 3xq", "ORVIKPOS", "SNAP EXIT.DMP"});
        expectFinished(run);
        expectExitScreen(readSnapshot(onDrive(drive, "POS\\EXIT.DMP")));
        std::string host = onDrive(drive, "POS\\LONG.TXT");
        if (length == 123)
            EXPECT_EQ(readFile(host).substr(0, length - 14), std::string(length - 14, 'X'));
        else
            EXPECT_EQ(filesIn(onDrive(drive, "POS")).find("LONG"), std::string::npos)
                << "a line the tail cannot hold never reaches the interpreter";
    }
}

TEST(DosLauncher, TheInterpreterIsComspecOrElseCommandComInTheRoot) {
    struct Case {
        const char* name;
        std::vector<std::string> setUp;
        bool starts;
    } cases[] = {
        {"Comspec", {}, true},
        {"NoComspec", {"COPY Z:\\COMMAND.COM C:\\ >NUL", "SET COMSPEC="}, true},
        {"NoComspecNoRoot", {"SET COMSPEC="}, false},
        {"ComspecMissing", {"SET COMSPEC=C:\\NONE\\COMMAND.COM"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string drive = launcherDrive(scenarioName() + c.name);
        std::vector<std::string> lines = c.setUp;
        for (const char* line : {"KEYS 1xq", "ORVIKPOS", "SNAP EXIT.DMP"}) lines.push_back(line);
        DosBoxRun run = runDosBox(drive, lines);
        expectFinished(run);
        expectExitScreen(readSnapshot(onDrive(drive, "POS\\EXIT.DMP")));
        // The main screen's own "cd" fails first when no interpreter starts.
        EXPECT_EQ(fileExists(onDrive(drive, "POS\\MAIN.DMP")), c.starts);
        if (c.starts) expectMainScreen(readSnapshot(onDrive(drive, "POS\\MAIN.DMP")), 1);
    }
}

}  // namespace
