// The shortcut editor's save on a DOS disk: the file's bytes afterwards,
// and what a failed save leaves behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "dosbox.h"
#include "fixture.h"
#include "machine.h"

namespace {

TEST(DosEditor, SavesTheTypedCommandAndNameIntoTheShortcutFile) {
    std::string drive = launcherDrive(scenarioName());
    // C, shortcut 8, "DIR" with a grey arrow key (E0h) typed in between, which
    // readLine ignores, "Dir", 0 to leave, then a snapshot of the main screen.
    DosBoxRun run = runDosBox(drive, {"KEYS C8D^x4BE0IR^rDir^r01q", "ORVIKPOS"});
    ASSERT_TRUE(run.finished) << run.log;
    FixtureFolder saved = fixtureFolders[0];
    saved.commands[7] = "DIR";
    saved.names[7] = "Dir";
    EXPECT_EQ(readFile(onDrive(drive, "POS\\TOOLS.DAT")), shortcutFileBytes(saved));
    EXPECT_EQ(filesIn(onDrive(drive, "POS")), "FOLDERS.DAT\nGAMES.DAT\nMAIN.DMP\nSHOW.BAT\nSYSTEM.DAT\nTOOLS.DAT\n")
        << "no temporary or backup file is left";
    ScreenShot shot = readSnapshot(onDrive(drive, "POS\\MAIN.DMP"));
    EXPECT_EQ(rowText(shot, 9).substr(26, 6), "8 Dir ");
}

// The typed line on DOS as on a terminal: "O" taken back by Esc, "X" by
// Ctrl-U, a Tab refused, so the saved command is "DR" alone (the BIOS
// buffer holds 15 keys).
TEST(DosEditor, ATypedLineClearsOnEscAndCtrlUAndRefusesControlCharacters) {
    std::string drive = launcherDrive(scenarioName());
    DosBoxRun run = runDosBox(drive, {"KEYS C8O^eX^x1615D^x0F09R^rD^r0q", "ORVIKPOS"});
    ASSERT_TRUE(run.finished) << run.log;
    FixtureFolder saved = fixtureFolders[0];
    saved.commands[7] = "DR";
    saved.names[7] = "D";
    EXPECT_EQ(readFile(onDrive(drive, "POS\\TOOLS.DAT")), shortcutFileBytes(saved));
}

// A folder in the way of the temporary file makes its creation fail; one in
// the way of the backup makes the rename of the old file fail after the new
// one is written and committed.
TEST(DosEditor, AFailedSaveShowsTheErrorScreenAndLeavesTheOldFileWhole) {
    for (const char* obstacle : {"ORVIKPOS.$$N", "TOOLS.$$B"}) {
        SCOPED_TRACE(std::string("a folder named ") + obstacle);
        std::string drive = launcherDrive(scenarioName() + (obstacle + std::string(obstacle).size() - 1));
        std::filesystem::create_directory(onDrive(drive, std::string("POS\\") + obstacle));
        DosBoxRun run = runDosBox(drive, {"KEYS C8DIR^rDir^rx", "ORVIKPOS", "SNAP EXIT.DMP"});
        ASSERT_TRUE(run.finished) << run.log;
        expectExitScreen(readSnapshot(onDrive(drive, "POS\\EXIT.DMP")));
        EXPECT_EQ(readFile(onDrive(drive, "POS\\TOOLS.DAT")), shortcutFileBytes(fixtureFolders[0]));
        std::string obstacleLine = std::string(obstacle) + "\n";
        EXPECT_EQ(filesIn(onDrive(drive, "POS")), std::string("EXIT.DMP\nFOLDERS.DAT\nGAMES.DAT\n") +
                                                      (obstacle[0] == 'O' ? obstacleLine : "") +
                                                      "SHOW.BAT\nSYSTEM.DAT\n" + (obstacle[0] == 'T' ? obstacleLine : "") +
                                                      "TOOLS.DAT\n");
    }
}

// The shortcut files on a full floppy: DOSBox reports the new file's
// write as done and gives it a length but no cluster, so that it would
// read empty. The save fails instead, and the old file stays whole.
TEST(DosEditor, ASaveOntoAFullDiskIsAFailedSaveThatLeavesTheOldFileWhole) {
    std::string drive = launcherDrive(scenarioName());
    writeFile(onDrive(drive, "FLOPPY.IMG"), blankFloppy());
    // The floppy's 313 data clusters less the four shortcut files' (some DOSes
    // copy nothing of a file that does not fit).
    writeFile(onDrive(drive, "FILLER.BIN"), std::string(309 * 512, 'F'));
    DosBoxRun run = runDosBox(drive, {"IMGMOUNT A \"" + driveAsMounted(drive) + "/FLOPPY.IMG\" -t floppy >NUL",
                                      "COPY C:\\POS\\*.DAT A:\\ >NUL", "COPY C:\\FILLER.BIN A:\\ >NUL", "A:",
                                      "KEYS C8DIR^rDir^r0q", "C:\\BIN\\ORVIKPOS", "SNAP C:\\POS\\EXIT.DMP",
                                      "DIR /B A:\\ >C:\\POS\\LEFT.TXT"});
    ASSERT_TRUE(run.finished) << run.log;
    expectExitScreen(readSnapshot(onDrive(drive, "POS\\EXIT.DMP")));
    EXPECT_EQ(keysWaiting(onDrive(drive, "POS\\EXIT.DMP")), 1) << "the error screen took the 0, the q is left";
    std::string old = shortcutFileBytes(fixtureFolders[0]);
    FloppyEntry tools = floppyEntry(readFile(onDrive(drive, "FLOPPY.IMG")), "TOOLS   DAT");
    EXPECT_EQ(tools.size, static_cast<long>(old.size()));
    EXPECT_GE(tools.firstCluster, 2) << "the file has its data";
    std::string left = readFile(onDrive(drive, "POS\\LEFT.TXT"));
    EXPECT_EQ(left.find("$$"), std::string::npos) << left;
}

// A save cut between its two renames leaves the old file under its backup
// name only: start-up puts it back, and so does the next read of the file
// (here a command leaves the folder as such a cut would).
TEST(DosEditor, ASaveCutBetweenItsRenamesIsPutBackAtStartUpAndAtTheNextRead) {
    for (const char* when : {"StartUp", "Read"}) {
        SCOPED_TRACE(when);
        std::string drive = launcherDrive(scenarioName() + when);
        FixtureFolder tools = fixtureFolders[0];
        tools.commands[7] = "REN TOOLS.DAT TOOLS.$$B";
        writeShortcutFile(drive, tools);
        if (when[0] == 'S')
            std::filesystem::rename(onDrive(drive, "POS\\TOOLS.DAT"), onDrive(drive, "POS\\TOOLS.$$B"));
        DosBoxRun run = runDosBox(drive, {when[0] == 'S' ? "KEYS 1q" : "KEYS 81q", "ORVIKPOS"});
        ASSERT_TRUE(run.finished) << run.log;
        expectMainScreen(readSnapshot(onDrive(drive, "POS\\MAIN.DMP")), 1);
        EXPECT_EQ(readFile(onDrive(drive, "POS\\TOOLS.DAT")), shortcutFileBytes(tools));
        EXPECT_EQ(filesIn(onDrive(drive, "POS")).find("$$B"), std::string::npos);
    }
}

}  // namespace
