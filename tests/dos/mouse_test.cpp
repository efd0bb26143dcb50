// The system's mouse routine and far call against DOSBox's mouse driver.
#include <gtest/gtest.h>

#include <regex>

#include "dosbox.h"
#include "fixture.h"
#include "machine.h"

namespace {

TEST(DosMouse, TheRoutineReachesTheDriverAndStatusStaysWithinTheLimitsSet) {
    std::string drive = freshDrive("TheRoutineReachesTheDriver");
    DosBoxRun run = runDosBox(drive, {"MOUSETST MOUSE.OUT"});
    ASSERT_TRUE(run.finished) << run.log;
    std::string out = readFile(onDrive(drive, "POS\\MOUSE.OUT"));
    std::smatch m;
    ASSERT_TRUE(std::regex_match(out, m,
                                 std::regex("early=(-?\\d+) reset=(-?\\d+) bytes=(\\d+),(\\d+),(\\d+),(\\d+) "
                                            "status=(-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+) "
                                            "narrow=(-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+)\r\n")))
        << out;
    auto at = [&m](int i) { return std::stoi(m[i]); };
    EXPECT_EQ(at(1), 0) << "a call before the routine is built does nothing";
    EXPECT_EQ(at(2), -1) << "reset answers as a driver";
    EXPECT_EQ(at(3), 0x55);
    EXPECT_EQ(at(4), 0xCD);
    EXPECT_EQ(at(5), 0x33);
    EXPECT_EQ(at(6), 0x00);
    struct Limits {
        int first, xMin, yMin, xMax, yMax;
    } limits[] = {{7, 10, 10, 630, 190}, {11, 100, 20, 200, 30}};
    for (const Limits& l : limits) {
        SCOPED_TRACE("status after limits " + std::to_string(l.xMin) + ".." + std::to_string(l.xMax) + ", " +
                     std::to_string(l.yMin) + ".." + std::to_string(l.yMax) + ": " + out);
        EXPECT_EQ(at(l.first), 0) << "left button up";
        EXPECT_EQ(at(l.first + 1), 0) << "right button up";
        EXPECT_GE(at(l.first + 2), l.xMin);
        EXPECT_LE(at(l.first + 2), l.xMax);
        EXPECT_GE(at(l.first + 3), l.yMin);
        EXPECT_LE(at(l.first + 3), l.yMax);
    }
}

// SPY is the driver here and logs each call by function: R reset, S show,
// H hide, T status, X and Y the limits; k is a keyboard check, the first
// two answered "no key", so that the q waiting ends the third pass.
TEST(DosMouse, TheLauncherCallsTheDriverInItsDocumentedOrder) {
    std::string drive = launcherDrive("TheLauncherCallsTheDriverInItsDocumentedOrder");
    DosBoxRun run = runDosBox(drive, {"SPY I 2", "KEYS q", "ORVIKPOS", "SPY D SPY.LOG"});
    ASSERT_TRUE(run.finished) << run.log;
    std::string log = readFile(onDrive(drive, "POS\\SPY.LOG"));
    // Start-up: nothing before the reset; the pointer hidden once for the
    // message written where it may stand. The redraw: the limits, the shows
    // of the main loop, one hide for the whole main screen. Each pass reads
    // the status and the keyboard, the first also showing the pointer again;
    // the clock line lies where the limits keep the pointer off.
    EXPECT_EQ(log, std::string("RSXYTH") + "SXYSSH" + "STk" + "Tk" + "TkH");
}

// A command that shows the pointer over its own screen and ends: the
// driver keeps the cell it saved (an X) to put back when the pointer next
// hides, here as shortcut 1 runs over the main screen drawn meanwhile.
TEST(DosMouse, APointerACommandLeftShownSpoilsNoLaterScreen) {
    std::string drive = launcherDrive(scenarioName());
    FixtureFolder tools = fixtureFolders[0];
    tools.commands[7] = "MOUSETST SHOW";
    writeShortcutFile(drive, tools);
    DosBoxRun run = runDosBox(drive, {"KEYS 81q", "ORVIKPOS"});
    ASSERT_TRUE(run.finished) << run.log;
    ScreenShot shot = readSnapshot(onDrive(drive, "POS\\MAIN.DMP"));
    expectMainScreen(shot, 1);
}

}  // namespace
