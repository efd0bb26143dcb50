// The terminal going away ends the launcher wherever it waits, without
// spinning; an ending signal outside a command leaves the terminal's modes
// as they were.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixture.h"
#include "spawn.h"

namespace {

// The values index the names in placeName, so both lists must keep the same order.
enum Place { atMainScreen, inEditorListing, inTypedLine, atErrorScreen, whileCommandRuns, midEscapeSequence,
             atSizeNotice, inScreensaver };

const char* placeName(Place place) {
    static const char* const names[] = {"the main screen", "the editor's listing", "a typed line",
                                        "the error screen", "a running command", "half an escape sequence",
                                        "the size notice", "the screensaver"};
    return names[place];
}

// Started and brought to the place; false if it never got there.
bool bringTo(Launcher& launcher, Fixture& fixture, Place place, const ChildSetup& setup) {
    LaunchSettings settings;
    if (place == atSizeNotice) {
        // Too few rows for the launcher, so the main screen never comes; this place must return
        // before startAtMainScreenWith waits for it.
        settings.rows = 20;
        startLauncherWith(launcher, fixture.folder, settings, setup);
        return waitForGlyphs(launcher, 1, 1, "OrvikPOS needs a terminal");
    }
    if (place == whileCommandRuns) {
        // The shell writes its own process ID, then exec turns that same process into sleep, so
        // command.pid names the process that really runs. It is set before the launcher starts.
        fixture.shortcuts[0].commands[0] = "echo $$ > command.pid; exec sleep 30";
        writeShortcutFile(fixture, 1);
    }
    if (!startAtMainScreenWith(launcher, fixture.folder, settings, setup)) return false;
    switch (place) {
    case atMainScreen:
    case atSizeNotice:
        return true;
    case inEditorListing:
        typeKeys(launcher, "C");
        return waitForGlyphs(launcher, 12, 1, "Pick program you want to change...");
    case inTypedLine:
        typeKeys(launcher, "C4");
        return waitForGlyphs(launcher, 13, 1, "Type New Shortcut (Include Path):");
    case atErrorScreen:
        // The file is taken away under the running launcher, so that the key pressed next runs
        // into the error.
        unlink((fixture.folder + "/Beta.dat").c_str());
        typeKeys(launcher, "@");
        return errorScreenShown(launcher);
    case whileCommandRuns: {
        typeKeys(launcher, "1");
        int64_t until = millisecondsNow() + 5000;
        while (readBytes(fixture.folder + "/command.pid").empty() && millisecondsNow() < until) pumpFor(launcher, 20);
        return !readBytes(fixture.folder + "/command.pid").empty();
    }
    case midEscapeSequence:
        // A mouse report without its final byte, left waiting for more. Nothing appears on the
        // screen to wait for, hence the immediate return.
        typeKeys(launcher, "\x1b[<0;30;1");
        return true;
    case inScreensaver: {
        // Only output after the key counts, since earlier drawing may contain the same sequence.
        // It ends a synchronized update, so one whole frame has been drawn by then.
        size_t before = launcher.written.size();
        typeKeys(launcher, "\x1b");
        return waitForOutput(launcher, "\x1b[?2026l", before);
    }
    }
    return false;
}

// A line of a file under /proc/PID after its name; the whole file for "".
std::string processField(pid_t pid, const char* file, const char* name) {
    std::string text = readBytes("/proc/" + std::to_string(pid) + "/" + file);
    size_t at = text.find(name);
    if (at == std::string::npos) return std::string();
    at += strlen(name);
    // Without a newline after it, as in wchan, the count is huge and substr stops at the end of
    // the text.
    return text.substr(at, text.find('\n', at) - at);
}

std::string timesScheduled(pid_t pid) {
    // The first name is also the tail of the second, but its own line comes first in the status
    // file, so find meets the right one.
    return processField(pid, "status", "voluntary_ctxt_switches:") + processField(pid, "status", "nonvoluntary_ctxt_switches:");
}

// "" once the process has been seen asleep in a wait for a child, and then
// neither woken nor scheduled at any of a run of looks; else what it did.
std::string sleepsWaitingForAChild(pid_t pid) {
    int64_t until = millisecondsNow() + 5000;
    // wchan names the kernel function a process sleeps in, and do_wait is the one behind wait and
    // waitpid. Up to five seconds are allowed for getting there.
    while (processField(pid, "wchan", "") != "do_wait") {
        if (millisecondsNow() >= until) return "never seen waiting for a child; in " + processField(pid, "wchan", "");
        usleep(10000);
    }
    std::string before = timesScheduled(pid);
    // Twenty looks 10 ms apart cover about 200 ms. A short wake-up between two looks would escape
    // them, but it raises the switch counts compared afterwards.
    for (int look = 0; look < 20; ++look) {
        usleep(10000);
        if (processField(pid, "wchan", "") != "do_wait") return "woke up, in " + processField(pid, "wchan", "");
    }
    if (timesScheduled(pid) != before) return "scheduled meanwhile: " + before + " then " + timesScheduled(pid);
    return "";
}

TEST(TerminalGone, ClosingTheTerminalEndsTheLauncherWithoutSpinning) {
    const Place places[] = {atMainScreen, inEditorListing, inTypedLine, atErrorScreen, whileCommandRuns, inScreensaver};
    for (bool hangupBlocked : {false, true}) {
        for (Place place : places) {
            std::string what = std::string(placeName(place)) + (hangupBlocked ? ", SIGHUP blocked" : "");
            Fixture fixture = standardFixture();
            ChildSetup setup;
            setup.hangupBlocked = hangupBlocked;
            Launcher launcher;
            ASSERT_TRUE(bringTo(launcher, fixture, place, setup)) << what;
            // Taken before the closing, so that only the time spent since then is reported.
            long before = processorMilliseconds(launcher.pid);
            closeTerminal(launcher);
            // Elsewhere the file does not exist and this gives 0. kill with 0 would signal the
            // tests' own process group, so command is used only where bringTo has seen the file
            // filled.
            pid_t command = atoi(readBytes(fixture.folder + "/command.pid").c_str());
            if (place == whileCommandRuns && hangupBlocked) {
                // Only the launcher hears of the hangup, and it does not end while it
                // waits for the command; it waits asleep in the kernel, never woken.
                EXPECT_EQ(sleepsWaitingForAChild(launcher.pid), "") << what;
                EXPECT_FALSE(waitForEnd(launcher, 0)) << what;
                // The launcher waits for this command, so it must end before the launcher can.
                kill(command, SIGTERM);
            }
            bool ended = waitForEnd(launcher, 3000);
            // Once waitForEnd has reaped the launcher its /proc entry is gone and the reading
            // would be -1, so time is measured only if it still runs.
            long spent = ended ? 0 : processorMilliseconds(launcher.pid) - before;
            EXPECT_TRUE(ended) << what << ": still running, " << spent << " ms of processor time since";
            // With SIGHUP blocked the launcher has to notice the loss itself and exit with a
            // status of its own; otherwise the signal may end it, so no status is expected.
            if (hangupBlocked) {
                int status = place == atErrorScreen ? 1 : 0;  // the error's, not the terminal's
                EXPECT_TRUE(WIFEXITED(launcher.status) && WEXITSTATUS(launcher.status) == status) << what;
            }
            if (place == whileCommandRuns) {
                // The command is the launcher's child, not the test's, so waitpid could not wait
                // for it here.
                EXPECT_TRUE(command > 0 && waitForProcessEnd(command, 3000)) << what << ": the command outlived its terminal";
            }
            stopLauncher(launcher);
            removeFixture(fixture);
        }
    }
}

// The modes are read through the slave side, which the test still holds open after the launcher
// has ended.
void expectModesAsBefore(const Launcher& launcher, const std::string& what) {
    struct termios now;
    ASSERT_EQ(tcgetattr(launcher.slave, &now), 0) << what;
    EXPECT_EQ(now.c_iflag, launcher.modesBefore.c_iflag) << what;
    EXPECT_EQ(now.c_oflag, launcher.modesBefore.c_oflag) << what;
    EXPECT_EQ(now.c_lflag, launcher.modesBefore.c_lflag) << what;
    EXPECT_EQ(now.c_cc[VMIN], launcher.modesBefore.c_cc[VMIN]) << what;
    EXPECT_EQ(now.c_cc[VTIME], launcher.modesBefore.c_cc[VTIME]) << what;
    // Mouse and cursor are known only from what the emulator was sent, so takeInTheRest must run
    // before this check.
    EXPECT_EQ(launcher.emulator.mouseMode, VTERM_PROP_MOUSE_NONE) << what;
    EXPECT_TRUE(launcher.emulator.cursorVisible) << what;
}

TEST(TerminalGone, EndingSignalsOutsideACommandRestoreTheTerminal) {
    const Place places[] = {inEditorListing, inTypedLine, atErrorScreen, midEscapeSequence, atSizeNotice, inScreensaver};
    // SIGXCPU as a processor time limit (ulimit -t) sends it, which the screensaver is the likeliest to reach.
    for (int signal : {SIGTERM, SIGINT, SIGXCPU}) {
        for (Place place : places) {
            std::string what = std::string(strsignal(signal)) + " at " + placeName(place);
            Fixture fixture = standardFixture();
            Launcher launcher;
            ASSERT_TRUE(bringTo(launcher, fixture, place, ChildSetup())) << what;
            // Gives the launcher time to read the keys, above all half an escape sequence, after
            // which bringTo waits for nothing.
            pumpFor(launcher, 20);
            kill(launcher.pid, signal);
            ASSERT_TRUE(waitForExit(launcher)) << what;
            takeInTheRest(launcher);
            // The launcher must die of the signal itself after restoring the terminal: for
            // SIGTERM, 15, an ordinary exit with status 143 would fail here.
            EXPECT_TRUE(WIFSIGNALED(launcher.status) && WTERMSIG(launcher.status) == signal) << what;
            expectModesAsBefore(launcher, what);
            stopLauncher(launcher);
            removeFixture(fixture);
        }
    }
}

}  // namespace
