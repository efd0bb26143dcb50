// The launcher inside GNU screen, itself in the pseudo-terminal: with mouse
// reporting on, screen holds a lone ESC until the next byte comes, so Esc is
// pressed twice there; a second ESC within a moment of the first is the same
// press, and the mouse still works. Inside tmux too, where screen is the
// innermost multiplexer; and tmux that $TERM alone names screen is told by
// its answer.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

const char tmuxProgram[] = "/usr/bin/tmux";

// screen in a tmux window, the launcher in a screen window: $TMUX is
// inherited, yet screen is the multiplexer the launcher talks to.
void startInsideScreenInsideTmux(Launcher& launcher, const Fixture& fixture) {
    std::string sockets = fixture.folder + "/screen-sockets", settings = fixture.folder + "/screenrc";
    std::string tmuxSettings = fixture.folder + "/tmux.conf", tmuxSocket = fixture.folder + "/tmux-socket";
    mkdir(sockets.c_str(), 0700);
    writeBytes(settings, "startup_message off\n");
    // No status line, so the launcher has all 25 rows; a lone ESC passed on at once.
    writeBytes(tmuxSettings, "set -g status off\nset -sg escape-time 10\n");
    LaunchSettings outer;
    openLauncherTerminal(launcher, outer);
    std::vector<std::string> environment = launcherEnvironment(fixture.folder, outer);
    environment.push_back("SCREENDIR=" + sockets);
    std::string inside = std::string("/usr/bin/screen -c ") + settings + " " + ORVIKPOS_BINARY;
    launcher.pid = fork();
    if (launcher.pid == 0) {
        close(launcher.master);
        takeTerminalInChild(launcher.slave);
        if (chdir(fixture.folder.c_str()) != 0) _exit(126);
        execProgram(tmuxProgram, {"tmux", "-S", tmuxSocket, "-f", tmuxSettings, "new-session", inside}, environment);
    }
    launcherStarted(launcher);
}

void stopTmux(const Fixture& fixture) {
    pid_t pid = fork();
    if (pid == 0) {
        execProgram(tmuxProgram, {"tmux", "-S", fixture.folder + "/tmux-socket", "kill-server"}, {"PATH=/usr/bin:/bin"});
    }
    int status = 0;
    waitpid(pid, &status, 0);
}

bool mainScreenShown(const Launcher& launcher) {
    return seenGlyphs(launcher.emulator, 2, 32, 49) == "Keyboard Commands:";
}

// Esc, Esc starts the screensaver and it stays; a following key ends it.
void expectEscTwiceIsOnePress(Launcher& launcher) {
    typeKeys(launcher, "\x1b");
    pumpFor(launcher, 150);  // a person's two presses, not one sequence
    typeKeys(launcher, "\x1b");
    ASSERT_TRUE(waitForHalfBlocks(launcher, 1, 25, 3000)) << "Esc, Esc starts the screensaver";
    pumpFor(launcher, 1000);  // time for the second Esc to end it, were it taken as a key
    EXPECT_FALSE(mainScreenShown(launcher)) << "the second Esc is the same press, not the key that ends it";
    typeKeys(launcher, "x");
    EXPECT_TRUE(waitForGlyphs(launcher, 2, 32, "Keyboard Commands:")) << "a following key ends it";
}

TEST(InsideGnuScreen, EscPressedTwiceStartsTheScreensaverAndTheMouseWorks) {
    ASSERT_EQ(access(screenProgram, X_OK), 0) << "GNU screen is needed (Debian package screen)";
    Fixture fixture = standardFixture();
    Launcher launcher;
    startInsideScreen(launcher, fixture);
    ASSERT_TRUE(waitForGlyphs(launcher, 20, 1, fixture.folder, 10000)) << "the main screen inside screen";
    ASSERT_TRUE(waitForGlyphs(launcher, 2, 32, "Keyboard Commands:"));
    ASSERT_EQ(waitForScreen(launcher, expectedMainScreen(fixture, 1)), "") << "the main screen inside screen";

    expectEscTwiceIsOnePress(launcher);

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

// The innermost multiplexer is screen, though $TMUX is set: Esc pressed
// twice is one press there too.
TEST(InsideGnuScreen, InsideTmuxEscPressedTwiceStartsTheScreensaver) {
    ASSERT_EQ(access(screenProgram, X_OK), 0) << "GNU screen is needed (Debian package screen)";
    if (access(tmuxProgram, X_OK) != 0) {
        const char* reason = "tmux is needed (Debian package tmux, scripts/install-dependencies)";
        if (getenv("CI") != nullptr && strcmp(getenv("CI"), "true") == 0) FAIL() << reason;
        GTEST_SKIP() << reason;
    }
    Fixture fixture = standardFixture();
    Launcher launcher;
    startInsideScreenInsideTmux(launcher, fixture);
    ASSERT_TRUE(waitForGlyphs(launcher, 20, 1, fixture.folder, 10000)) << "the main screen inside screen inside tmux";
    ASSERT_TRUE(waitForGlyphs(launcher, 2, 32, "Keyboard Commands:"));
    pumpFor(launcher, 500);  // the probe's answers are in

    expectEscTwiceIsOnePress(launcher);

    typeKeys(launcher, "q");
    EXPECT_TRUE(waitForExit(launcher, 10000)) << "tmux ends with screen and the launcher";
    stopTmux(fixture);
    stopLauncher(launcher);
    removeFixture(fixture);
}

// $TERM names screen and neither variable came along (tmux reached over
// ssh): tmux answers the version query, so each Esc is a key of its own.
TEST(InsideGnuScreen, ATmuxThatAnswersTheVersionQueryIsNoScreen) {
    Fixture fixture = standardFixture();
    LaunchSettings overSsh;
    overSsh.term = "screen";
    overSsh.emulatorAnswers = false;  // the test answers as tmux would
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture, overSsh));
    ASSERT_TRUE(waitForOutput(launcher, "\x1b[c"));
    EXPECT_NE(launcher.written.find("\x1b[>0q"), std::string::npos) << "the version is asked";
    typeKeys(launcher, "\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c");
    pumpFor(launcher, 300);
    typeKeys(launcher, "\x1b");
    ASSERT_TRUE(waitForHalfBlocks(launcher, 1, 25, 3000)) << "Esc starts the screensaver";
    pumpFor(launcher, 300);
    typeKeys(launcher, "\x1b");
    EXPECT_TRUE(waitForGlyphs(launcher, 2, 32, "Keyboard Commands:", 3000)) << "a second Esc ends it";
    stopLauncher(launcher);
    removeFixture(fixture);
}

}  // namespace
