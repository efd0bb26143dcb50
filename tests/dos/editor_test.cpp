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

// A folder in the way of the temporary file makes its creation fail; one in
// the way of the backup makes the rename of the old file fail after the new
// one is written and committed.
TEST(DosEditor, AFailedSaveShowsTheErrorScreenAndLeavesTheOldFileWhole) {
    for (const char* obstacle : {"ORVIKPOS.$$N", "ORVIKPOS.$$B"}) {
        SCOPED_TRACE(std::string("a folder named ") + obstacle);
        std::string drive = launcherDrive(scenarioName() + (obstacle + 10));
        std::filesystem::create_directory(onDrive(drive, std::string("POS\\") + obstacle));
        DosBoxRun run = runDosBox(drive, {"KEYS C8DIR^rDir^rx", "ORVIKPOS", "SNAP EXIT.DMP"});
        ASSERT_TRUE(run.finished) << run.log;
        expectExitScreen(readSnapshot(onDrive(drive, "POS\\EXIT.DMP")));
        EXPECT_EQ(readFile(onDrive(drive, "POS\\TOOLS.DAT")), shortcutFileBytes(fixtureFolders[0]));
        EXPECT_EQ(filesIn(onDrive(drive, "POS")),
                  "EXIT.DMP\nFOLDERS.DAT\nGAMES.DAT\n" + std::string(obstacle) + "\nSHOW.BAT\nSYSTEM.DAT\nTOOLS.DAT\n");
    }
}

}  // namespace
