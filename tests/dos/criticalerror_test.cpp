// Critical errors (drive not ready, write-protected disk) while the
// launcher runs: its own handler answers Fail, so the DOS call fails and
// the error screen follows; a command and the prompt afterwards get the
// handler that was there before.
#include <gtest/gtest.h>

#include "dosbox.h"
#include "fixture.h"
#include "machine.h"

namespace {

// SPY raises INT 24h on the open of NOTREADY.DAT, the second folder's file,
// and logs the answer; SPY V logs whether INT 24h holds DOS's handler.
TEST(DosCriticalError, TheLaunchersHandlerFailsTheCallAndCommandsGetDossOwn) {
    std::string drive = launcherDrive(scenarioName());
    writeFile(onDrive(drive, "POS\\FOLDERS.DAT"), "\r\nTools\r\nNOTREADY\r\nGames\r\n");
    FixtureFolder tools = fixtureFolders[0];
    tools.commands[7] = "SPY V";
    writeShortcutFile(drive, tools);
    DosBoxRun run = runDosBox(drive, {"SPY I 0", "SNAPAT t 3 ERROR.DMP", "KEYS 8@x", "ORVIKPOS", "SNAP EXIT.DMP",
                                      "SPY V", "SPY D SPY.LOG"});
    ASSERT_TRUE(run.finished) << run.log;
    std::string log = readFile(onDrive(drive, "POS\\SPY.LOG"));
    std::string events;
    for (char c : log)
        if (std::string("v=!+-cLD0123456789").find(c) != std::string::npos) events += c;
    // SPY V: INT 24h, INT 23h (the launcher's, which hands a command's break
    // on), INT 1Bh and BREAK, inside the command and after the end.
    EXPECT_EQ(events, "v=!=+c3Lv===+") << "inside the command, the critical error, after the end: " << log;
    ScreenShot error = readSnapshot(onDrive(drive, "POS\\ERROR.DMP"));
    EXPECT_EQ(rowText(error, 1).substr(0, 34), "Something horribly wrong happened,");
    expectExitScreen(readSnapshot(onDrive(drive, "POS\\EXIT.DMP")));
}

}  // namespace
