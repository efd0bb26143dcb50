// The screensaver in real VGA mode 12h: the frame buffer after a known
// number of lines, plane by plane, against the common rasteriser run on the
// host with the random sequence from program start.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dosbox.h"
#include "fixture.h"
#include "machine.h"
#include "platform/common/line.h"

namespace {

// Escape starts it; the key that ends it waits in the buffer, held back by
// SNAPAT until the frame buffer is taken; then shortcut 1 shows the main
// screen back, and q quits.
TEST(DosScreensaver, DrawsTheCommonRasterisersLinesUntilAKeyThenGivesTheMainScreenBack) {
    const std::vector<uint8_t> expected = expectedPlanes(linesDrawn);
    struct Case {
        const char* name;
        const char* key;
    } cases[] = {{"Letter", "x"}, {"GreyArrow", "^x4BE0"}, {"FunctionKey", "^x3B00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("ended by ") + c.name);
        std::string drive = launcherDrive(scenarioName() + c.name);
        DosBoxRun run = runDosBox(drive, {"SNAPAT G " + std::to_string(linesDrawn) + " LINES.DMP",
                                          std::string("KEYS ^e") + c.key + "1q", "ORVIKPOS"});
        ASSERT_TRUE(run.finished) << run.log;
        std::string planes = fileExists(onDrive(drive, "POS\\LINES.DMP")) ? readFile(onDrive(drive, "POS\\LINES.DMP")) : "";
        ASSERT_EQ(planes.size(), expected.size()) << "the frame buffer dump";
        EXPECT_EQ(firstDifference(planes, expected), "");
        ScreenShot shot = readSnapshot(onDrive(drive, "POS\\MAIN.DMP"));
        expectMainScreen(shot, 1);
        EXPECT_EQ(shot.mode, 3);
    }
}

// Loaded into a block of 60 KiB above a hole of 32 KiB, the program keeps
// its heap and stack inside its block, and the mode switch leaves them whole.
TEST(DosScreensaver, RunsInAMemoryBlockUnder64KiB) {
    const std::vector<uint8_t> expected = expectedPlanes(linesDrawn);
    std::string drive = launcherDrive(scenarioName());
    DosBoxRun run = runDosBox(drive, {"HOG 32 60", "SNAPAT G " + std::to_string(linesDrawn) + " LINES.DMP",
                                      "KEYS ^ex1q", "ORVIKPOS", "SNAP EXIT.DMP"});
    ASSERT_TRUE(run.finished) << run.log;
    std::string planes = fileExists(onDrive(drive, "POS\\LINES.DMP")) ? readFile(onDrive(drive, "POS\\LINES.DMP")) : "";
    ASSERT_EQ(planes.size(), expected.size()) << "the frame buffer dump";
    EXPECT_EQ(firstDifference(planes, expected), "");
    expectMainScreen(readSnapshot(onDrive(drive, "POS\\MAIN.DMP")), 1);
    expectExitScreen(readSnapshot(onDrive(drive, "POS\\EXIT.DMP")));
}

}  // namespace
