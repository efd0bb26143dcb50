// The launcher inside GNU screen, itself in the pseudo-terminal: with mouse
// reporting on, screen holds a lone ESC until the next byte comes, so Esc is
// pressed twice there; a second ESC within a moment of the first is the same
// press, and the mouse still works.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fixture.h"

namespace {

const char screenProgram[] = "/usr/bin/screen";

void startInsideScreen(Launcher& launcher, const Fixture& fixture) {
    std::string sockets = fixture.folder + "/screen-sockets", settings = fixture.folder + "/screenrc";
    mkdir(sockets.c_str(), 0700);
    writeBytes(settings, "startup_message off\n");
    LaunchSettings outer;  // the terminal screen runs in
    openLauncherTerminal(launcher, outer);
    std::vector<std::string> environment = launcherEnvironment(fixture.folder, outer);
    environment.push_back("SCREENDIR=" + sockets);
    launcher.pid = fork();
    if (launcher.pid == 0) {
        close(launcher.master);
        takeTerminalInChild(launcher.slave);
        if (chdir(fixture.folder.c_str()) != 0) _exit(126);
        execProgram(screenProgram, {"screen", "-c", settings, ORVIKPOS_BINARY}, environment);
    }
    launcherStarted(launcher);
}

bool mainScreenShown(const Launcher& launcher) {
    return seenGlyphs(launcher.emulator, 2, 32, 49) == "Keyboard Commands:";
}

TEST(InsideGnuScreen, EscPressedTwiceStartsTheScreensaverAndTheMouseWorks) {
    ASSERT_EQ(access(screenProgram, X_OK), 0) << "GNU screen is needed (Debian package screen)";
    Fixture fixture = standardFixture();
    Launcher launcher;
    startInsideScreen(launcher, fixture);
    ASSERT_TRUE(waitForGlyphs(launcher, 20, 1, fixture.folder, 10000)) << "the main screen inside screen";
    ASSERT_TRUE(waitForGlyphs(launcher, 2, 32, "Keyboard Commands:"));
    ASSERT_EQ(waitForScreen(launcher, expectedMainScreen(fixture, 1)), "") << "the main screen inside screen";

    typeKeys(launcher, "\x1b");
    pumpFor(launcher, 150);  // a person's two presses, not one sequence
    typeKeys(launcher, "\x1b");
    ASSERT_TRUE(waitForHalfBlocks(launcher, 1, 25, 3000)) << "Esc, Esc starts the screensaver";
    pumpFor(launcher, 1000);  // time for the second Esc to end it, were it taken as a key
    EXPECT_FALSE(mainScreenShown(launcher)) << "the second Esc is the same press, not the key that ends it";

    typeKeys(launcher, "x");
    EXPECT_TRUE(waitForGlyphs(launcher, 2, 32, "Keyboard Commands:")) << "a following key ends it";

    // Esc pressed twice ends it as well, and does not start it again.
    typeKeys(launcher, "\x1b");
    pumpFor(launcher, 150);
    typeKeys(launcher, "\x1b");
    ASSERT_TRUE(waitForHalfBlocks(launcher, 1, 25, 3000));
    pumpFor(launcher, 500);
    typeKeys(launcher, "\x1b");
    pumpFor(launcher, 150);
    typeKeys(launcher, "\x1b");
    EXPECT_TRUE(waitForGlyphs(launcher, 2, 32, "Keyboard Commands:"));
    pumpFor(launcher, 1000);  // time for the second Esc to start it again, were it taken as a key
    EXPECT_TRUE(mainScreenShown(launcher)) << "the main screen stays";

    clickAt(launcher, 8, 30);
    EXPECT_TRUE(waitForFile(launcher, fixture.folder + "/Alpha-ran5")) << "a click on shortcut 5 runs it";
    ASSERT_TRUE(waitForGlyphs(launcher, 2, 32, "Keyboard Commands:"));

    typeKeys(launcher, "q");
    EXPECT_TRUE(waitForExit(launcher, 10000)) << "screen ends with the launcher";
    stopLauncher(launcher);
    removeFixture(fixture);
}

}  // namespace
