// Ctrl-C and Ctrl-Break. DOSBox 0.74 never checks for a break itself, so
// SPY raises INT 23h as DOS would find one: in the launcher's own calls
// (the read of a folder's shortcut file, the creation and the read-back of
// the swap file) and in a command's. It also logs what keeps DOS from
// finding one while the launcher runs: its own INT 1Bh and BREAK off.
#include <gtest/gtest.h>

#include <filesystem>

#include "dosbox.h"
#include "fixture.h"
#include "machine.h"

namespace {

std::string breakEvents(const std::string& log) {
    std::string events;
    for (char c : log)
        if (std::string("bLDrdv=!+-").find(c) != std::string::npos) events += c;
    return events;
}

TEST(DosBreak, DoesNothingWhileTheLauncherRunsAndEndsOnlyTheCommand) {
    std::string drive = launcherDrive(scenarioName());
    std::filesystem::create_directory(onDrive(drive, "TMP"));
    writeFile(onDrive(drive, "POS\\FOLDERS.DAT"), "\r\nTools\r\nBREAK\r\nGames\r\n");
    writeFile(onDrive(drive, "POS\\BREAK.DAT"), shortcutFileBytes(fixtureFolders[1]));
    FixtureFolder tools = fixtureFolders[0];
    tools.commands[7] = "SNAP CMDBREAK.DAT";
    writeShortcutFile(drive, tools);
    DosBoxRun run = runDosBox(drive, {"SET TEMP=C:\\TMP", "SPY I 0", "MEM >BEFORE.TXT", "KEYS 8@1q", "ORVIKPOS",
                                      "SNAP EXIT.DMP", "MEM >AFTER.TXT", "SPY V", "SPY D SPY.LOG"},
                              30, "svga_s3", "xms=false\nems=false");
    ASSERT_TRUE(run.finished) << run.log;
    std::string log = readFile(onDrive(drive, "POS\\SPY.LOG"));
    // The launcher's own calls: its INT 23h answers, INT 1Bh is its own,
    // BREAK off. 8: the swap file made, the command's break (DOS's INT 1Bh,
    // BREAK on as SPY set it), the read-back; @: the folder's file; 1: made,
    // read back and the folder's file read again. After the end every
    // vector and BREAK are as before.
    const std::string own = "bL!-r";
    EXPECT_EQ(breakEvents(log), own + "bD=+d" + own + own + own + own + own + "v===+") << log;
    EXPECT_FALSE(fileExists(onDrive(drive, "POS\\CMDBREAK.DAT"))) << "the break ended the command";
    EXPECT_NE(rowText(readSnapshot(onDrive(drive, "POS\\FOLDER2.DMP")), 7).find("1 Second snapshot"), std::string::npos)
        << "the second folder's main screen";
    expectExitScreen(readSnapshot(onDrive(drive, "POS\\EXIT.DMP")));
    EXPECT_EQ(filesIn(onDrive(drive, "TMP")), "") << "the swap file is removed";
    EXPECT_EQ(readFile(onDrive(drive, "POS\\AFTER.TXT")), readFile(onDrive(drive, "POS\\BEFORE.TXT")));
}

}  // namespace
