// The launcher as a job of a real interactive bash: stopped, the shell's
// prompt has the terminal as at a command; continued (fg), the screen comes
// back and keys act at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "fixture.h"

namespace {

// bash without line editing reads its lines in the terminal's own modes.
void startShell(Launcher& shell, const Fixture& fixture) {
    LaunchSettings settings;
    openLauncherTerminal(shell, settings);
    std::vector<std::string> environment = launcherEnvironment(fixture.folder, settings);
    shell.pid = fork();
    if (shell.pid == 0) {
        close(shell.master);
        takeTerminalInChild(shell.slave);
        if (chdir(fixture.folder.c_str()) != 0) _exit(126);
        execProgram("/bin/bash", {"bash", "--norc", "--noprofile", "--noediting", "-i"}, environment);
    }
    launcherStarted(shell);
}

// The shell's one child, the launcher it started; 0 when there is none.
pid_t childOf(pid_t shell) {
    std::string path = "/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children";
    return static_cast<pid_t>(atoi(readBytes(path).c_str()));
}

// The launcher started from the shell's prompt and its main screen up.
pid_t launchFromShell(Launcher& shell, const Fixture& fixture) {
    if (!waitForOutput(shell, "$ ")) return 0;
    typeKeys(shell, ORVIKPOS_BINARY "\r");
    if (!waitForGlyphs(shell, 20, 1, fixture.folder) || !waitForGlyphs(shell, 1, 3, ":")) return 0;
    return childOf(shell.pid);
}

// Waits for the shell's report of the stop and the prompt after it.
bool promptAfterStop(Launcher& shell, size_t from) {
    if (!waitForOutput(shell, "Stopped", from)) return false;
    return waitForOutput(shell, "$ ", shell.written.find("Stopped", from));
}

// The shell reports a background job's stop at its next prompt: asked
// until it has one to report.
bool jobStoppedAgain(Launcher& shell, size_t from) {
    int64_t until = millisecondsNow() + 5000;
    while (shell.written.find("Stopped", from) == std::string::npos) {
        if (millisecondsNow() >= until) return false;
        typeKeys(shell, "jobs\r");
        pumpFor(shell, 200);
    }
    return true;
}

// The shell reads a line as it does at any prompt, and nothing of the
// launcher's is in force on the screen.
std::string terminalAsAtACommand(const Launcher& shell) {
    struct termios now;
    if (tcgetattr(shell.slave, &now) != 0) return "no modes";
    std::string wrong;
    if ((now.c_lflag & (ICANON | ECHO | ISIG)) != (ICANON | ECHO | ISIG)) wrong += "not cooked; ";
    if ((now.c_iflag & ICRNL) == 0 || (now.c_oflag & OPOST) == 0) wrong += "no line ends; ";
    if (shell.emulator.mouseMode != VTERM_PROP_MOUSE_NONE) wrong += "mouse reporting on; ";
    if (!shell.emulator.cursorVisible) wrong += "cursor hidden; ";
    return wrong;
}

enum Place { atMainScreen, inScreensaver, whileCommandRuns };

struct Stop {
    const char* what;
    int signal;
    Place place;
    bool backgroundFirst;  // bg before fg: the launcher stops again, touching nothing
    int rowsWhileStopped;  // the window resized meanwhile; 0: not
};

TEST(UnderAShell, StoppedThenContinuedTheTerminalGoesBackAndForth) {
    const Stop stops[] = {
        {"kill -TSTP", SIGTSTP, atMainScreen, false, 0},
        {"kill -TTIN", SIGTTIN, atMainScreen, false, 0},
        {"kill -TTOU", SIGTTOU, atMainScreen, false, 0},
        // Not to be caught: the prompt keeps mouse reporting, but fg brings the launcher back.
        {"kill -STOP", SIGSTOP, atMainScreen, false, 0},
        {"kill -TSTP in the screensaver", SIGTSTP, inScreensaver, false, 0},
        {"kill -TSTP, then bg", SIGTSTP, atMainScreen, true, 0},
        {"kill -STOP, then bg", SIGSTOP, atMainScreen, true, 0},
        {"kill -TSTP, resized to 20 rows meanwhile", SIGTSTP, atMainScreen, false, 20},
        // The command stops with it and has the terminal again after fg, not the shell's input before.
        {"kill -TSTP while a command runs", SIGTSTP, whileCommandRuns, false, 0},
    };
    for (const Stop& stop : stops) {
        Fixture fixture = standardFixture();
        fixture.shortcuts[0].commands[0] = "printf reading; read answer; echo $answer > answered";
        writeShortcutFile(fixture, 1);
        Launcher shell;
        startShell(shell, fixture);
        pid_t launcher = launchFromShell(shell, fixture);
        ASSERT_GT(launcher, 0) << stop.what << "\n" << screenDump(shell);
        if (stop.place == inScreensaver) {
            typeKeys(shell, "\x1b");
            ASSERT_TRUE(waitForHalfBlocks(shell)) << stop.what;
        }
        if (stop.place == whileCommandRuns) {
            typeKeys(shell, "1");
            ASSERT_TRUE(waitForGlyphs(shell, 2, 1, "reading")) << stop.what;
        }

        size_t before = shell.written.size();
        kill(launcher, stop.signal);
        ASSERT_TRUE(promptAfterStop(shell, before)) << stop.what << "\n" << screenDump(shell);
        if (stop.signal != SIGSTOP) {
            EXPECT_EQ(terminalAsAtACommand(shell), "") << stop.what;
        }
        if (stop.backgroundFirst) {
            // Continued in the background, it stops again before it writes a byte:
            // the shell itself writes no escape sequence.
            before = shell.written.size();
            typeKeys(shell, "bg\r");
            EXPECT_TRUE(jobStoppedAgain(shell, before)) << stop.what << "\n" << shell.written.substr(before);
            EXPECT_EQ(shell.written.find('\x1b', before), std::string::npos) << stop.what;
        }
        // Whatever the launcher shows after fg, it draws anew.
        typeKeys(shell, "printf '\\033[H\\033[2J'\r");
        if (stop.rowsWhileStopped != 0) resizeTerminal(shell, stop.rowsWhileStopped, 80);
        typeKeys(shell, "fg\r");

        if (stop.rowsWhileStopped != 0) {
            EXPECT_TRUE(waitForGlyphs(shell, 1, 1, "OrvikPOS needs a terminal")) << stop.what << "\n" << screenDump(shell);
            resizeTerminal(shell, 25, 80);
        }
        if (stop.place == inScreensaver) {
            EXPECT_TRUE(waitForHalfBlocks(shell)) << stop.what << ": the screensaver goes on\n" << screenDump(shell);
            typeKeys(shell, "x");
        }
        if (stop.place == whileCommandRuns) {
            typeKeys(shell, "yes\r");
            EXPECT_TRUE(waitForFile(shell, fixture.folder + "/answered")) << stop.what;
            EXPECT_EQ(readBytes(fixture.folder + "/answered"), "yes\n") << stop.what;
            EXPECT_TRUE(waitForGlyphs(shell, 2, 32, "Keyboard Commands:")) << stop.what << "\n" << screenDump(shell);
        } else {
            EXPECT_EQ(waitForScreen(shell, expectedMainScreen(fixture, 1)), "") << stop.what << "\n" << screenDump(shell);
        }
        typeKeys(shell, "@");
        EXPECT_TRUE(waitForGlyphs(shell, 6, 30, "Current Folder: Beta")) << stop.what << ": keys act at once";
        before = shell.written.size();
        typeKeys(shell, "q");
        EXPECT_TRUE(waitForOutput(shell, "$ ", before)) << stop.what << ": the launcher ended";
        EXPECT_EQ(terminalAsAtACommand(shell), "") << stop.what << ", after the end";
        if (childOf(shell.pid) == launcher) kill(launcher, SIGKILL);
        stopLauncher(shell);
        removeFixture(fixture);
    }
}

}  // namespace
