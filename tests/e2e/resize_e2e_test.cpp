// A terminal smaller than 80 x 25 shows a notice until it is large enough.
#include <gtest/gtest.h>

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
        pumpFor(launcher, 200);
        EXPECT_EQ(screenDifferences(launcher.emulator, expectedMainScreen(fixture, 1)), "")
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
    pumpFor(launcher, 200);
    EXPECT_EQ(screenDifferences(launcher.emulator, expectedMainScreen(fixture, 1)), "");
    stopLauncher(launcher);
    removeFixture(fixture);
}
