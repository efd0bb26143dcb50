// Every way out leaves the terminal as it was: normal modes, no mouse
// reports, the cursor shown, and what was drawn left on the screen.
#include <gtest/gtest.h>
#include <regex>
#include <vector>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixture.h"

static void expectModesAsBefore(const Launcher& launcher, const std::string& way) {
    struct termios now;
    ASSERT_EQ(tcgetattr(launcher.slave, &now), 0);
    EXPECT_EQ(now.c_iflag, launcher.modesBefore.c_iflag) << way;
    EXPECT_EQ(now.c_oflag, launcher.modesBefore.c_oflag) << way;
    EXPECT_EQ(now.c_cflag, launcher.modesBefore.c_cflag) << way;
    EXPECT_EQ(now.c_lflag, launcher.modesBefore.c_lflag) << way;
    for (int i = 0; i < NCCS; ++i) EXPECT_EQ(now.c_cc[i], launcher.modesBefore.c_cc[i]) << way << " c_cc " << i;
    EXPECT_EQ(launcher.emulator.mouseMode, VTERM_PROP_MOUSE_NONE) << way;
    EXPECT_TRUE(launcher.emulator.cursorVisible) << way;
}

static void expectRow(const Launcher& launcher, int row, const std::string& text, int fg, int bg) {
    EXPECT_EQ(seenGlyphs(launcher.emulator, row, 1, static_cast<int>(text.size())), text) << "row " << row;
    for (int c = 1; c <= 80; ++c) {
        SeenCell cell = seenCell(launcher.emulator, row, c);
        bool inText = c <= static_cast<int>(text.size());
        if (!inText) {
            EXPECT_EQ(cell.glyph, ' ') << "row " << row << " column " << c;
        }
        // A blank's foreground cannot be seen (the cursor's cell aside).
        if (cell.glyph != ' ') {
            EXPECT_EQ(cell.foreground, inText ? fg : 7) << "row " << row << " column " << c;
        }
        EXPECT_EQ(cell.background, inText ? bg : 0) << "row " << row << " column " << c;
    }
}

// After a run-time error the line that says what failed follows on row 7.
static void expectExitScreen(const Launcher& launcher, const std::string& failure = "") {
    expectRow(launcher, 1, std::string(25, ' ') + "Orvik Professional OS v3.2" + std::string(29, ' '), 15, 4);
    expectRow(launcher, 2, "", 7, 0);
    expectRow(launcher, 3, " This program was written to be a simple GUI for old DOS based systems", 15, 0);
    expectRow(launcher, 4, " that can't run Windows.  If you would like a copy of the source, please", 15, 0);
    EXPECT_EQ(seenGlyphs(launcher.emulator, 5, 1, 29), " contact the creator through ");
    expectRow(launcher, 6, std::string(80, ' '), 15, 4);
    expectRow(launcher, 7, failure, 7, 0);
    for (int r = 8; r <= 25; ++r) expectRow(launcher, r, "", 7, 0);
    int row, column;
    cursorPosition(launcher.emulator, row, column);
    EXPECT_EQ(row, failure.empty() ? 7 : 8);
    EXPECT_EQ(column, 1);
}

TEST(ExitOnATerminal, QuitLeavesTheExitScreenAndTheTerminalAsItWas) {
    const char* const keys[] = {"q", "Q"};
    for (const char* key : keys) {
        Fixture fixture = standardFixture();
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture));
        typeKeys(launcher, key);
        ASSERT_TRUE(waitForExit(launcher)) << key;
        takeInTheRest(launcher);
        EXPECT_TRUE(WIFEXITED(launcher.status) && WEXITSTATUS(launcher.status) == 0) << key;
        expectExitScreen(launcher);
        expectModesAsBefore(launcher, key);
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

// The colours stay 7 on 0, as under DOS: on a terminal with a light
// background the shell's lines are no stripes across the black screen.
TEST(ExitOnATerminal, WhatTheShellWritesNextIsLightGreyOnBlack) {
    Fixture fixture = standardFixture();
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    typeKeys(launcher, "q");
    ASSERT_TRUE(waitForExit(launcher));
    takeInTheRest(launcher);
    const char prompt[] = "$ ls\r\nfolders.dat\r\n$ ";
    feedEmulator(launcher.emulator, prompt, sizeof prompt - 1);
    for (int row = 7; row <= 9; ++row)
        for (int column = 1; column <= 2; ++column) {
            SeenCell cell = seenCell(launcher.emulator, row, column);
            EXPECT_EQ(cell.foreground, 7) << "row " << row << " column " << column;
            EXPECT_EQ(cell.background, 0) << "row " << row << " column " << column;
        }
    EXPECT_EQ(seenGlyphs(launcher.emulator, 8, 1, 11), "folders.dat");
    stopLauncher(launcher);
    removeFixture(fixture);
}

TEST(ExitOnATerminal, ClickOnQuitToDosLeavesTheExitScreen) {
    Fixture fixture = standardFixture();
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    clickAt(launcher, 10, 60);
    ASSERT_TRUE(waitForExit(launcher));
    takeInTheRest(launcher);
    EXPECT_TRUE(WIFEXITED(launcher.status) && WEXITSTATUS(launcher.status) == 0);
    expectExitScreen(launcher);
    expectModesAsBefore(launcher, "click");
    stopLauncher(launcher);
    removeFixture(fixture);
}

// Every signal whose default action ends a process, the real-time ones too.
TEST(ExitOnATerminal, SignalsRestoreTheTerminal) {
    const int signals[] = {SIGTERM,   SIGHUP,  SIGINT,  SIGQUIT, SIGSEGV,   SIGABRT,  SIGUSR1,  SIGUSR2,
                           SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,   SIGSTKFLT, SIGRTMIN,
                           SIGRTMIN + 5, SIGRTMAX};
    for (int signal : signals) {
        Fixture fixture = standardFixture();
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture));
        kill(launcher.pid, signal);
        ASSERT_TRUE(waitForExit(launcher)) << strsignal(signal);
        takeInTheRest(launcher);
        EXPECT_TRUE(WIFSIGNALED(launcher.status) && WTERMSIG(launcher.status) == signal) << strsignal(signal);
        expectModesAsBefore(launcher, strsignal(signal));
        EXPECT_EQ(seenGlyphs(launcher.emulator, 2, 32, 49), "Keyboard Commands:") << "the screen stays as drawn";
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

// While a command runs, an ending signal is the command's too: passed on
// to it and waited for, then the launcher gives the terminal back and dies of it.
TEST(ExitOnATerminal, AnEndingSignalDuringACommandEndsTheCommandFirst) {
    struct Case {
        int signal;
        const char* name;
    };
    const Case cases[] = {{SIGTERM, "TERM"}, {SIGHUP, "HUP"}, {SIGUSR1, "USR1"}};
    for (const Case& c : cases) {
        Fixture fixture = standardFixture();
        // Each trap takes a while, in which the launcher must go on waiting.
        fixture.shortcuts[0].commands[0] =
            "for s in TERM HUP USR1; do trap 'echo '$s' > got; sleep 0.3; touch done; exit 0' $s; done; "
            "touch started; while :; do sleep 0.05; done";
        writeShortcutFile(fixture, 1);
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture));
        typeKeys(launcher, "1");
        ASSERT_TRUE(waitForFile(launcher, fixture.folder + "/started")) << c.name;
        kill(launcher.pid, c.signal);
        EXPECT_TRUE(waitForFile(launcher, fixture.folder + "/got")) << c.name;
        EXPECT_EQ(readBytes(fixture.folder + "/got"), std::string(c.name) + "\n");
        EXPECT_FALSE(launcher.ended) << c.name << ": ended before its command";
        ASSERT_TRUE(waitForExit(launcher)) << c.name;
        EXPECT_TRUE(fileExists(fixture.folder + "/done")) << c.name << ": ended before its command";
        takeInTheRest(launcher);
        EXPECT_TRUE(WIFSIGNALED(launcher.status) && WTERMSIG(launcher.status) == c.signal) << c.name;
        expectModesAsBefore(launcher, c.name);
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

// A write to a closed pipe or past the file size limit fails as a write:
// sent by kill, they end nothing.
TEST(ExitOnATerminal, TheSignalsOfAFailedWriteLeaveItRunning) {
    for (int signal : {SIGPIPE, SIGXFSZ}) {
        Fixture fixture = standardFixture();
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture));
        kill(launcher.pid, signal);
        typeKeys(launcher, "@");
        EXPECT_TRUE(waitForGlyphs(launcher, 6, 30, "Current Folder: Beta")) << strsignal(signal);
        EXPECT_FALSE(launcher.ended) << strsignal(signal);
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

TEST(ExitOnATerminal, NoFoldersFileGivesTheErrorScreenThenTheExitScreen) {
    Fixture fixture = standardFixture();
    unlink((fixture.folder + "/folders.dat").c_str());
    Launcher launcher;
    startLauncher(launcher, fixture.folder);
    ASSERT_TRUE(waitForGlyphs(launcher, 1, 1, "Something horribly wrong happened, something that I did NOT expect."));
    EXPECT_TRUE(waitForGlyphs(launcher, 2, 1, "Please send an e-mail to "));
    EXPECT_NE(launcher.written.find("Initialize Setting File\r\n"), std::string::npos);
    EXPECT_EQ(launcher.written.find("Initialize Screen"), std::string::npos);
    pumpFor(launcher, 300);  // a while for it to end by itself, which it must not
    EXPECT_FALSE(launcher.ended) << "the error screen waits for a key";
    typeKeys(launcher, "x");
    ASSERT_TRUE(waitForExit(launcher));
    takeInTheRest(launcher);
    EXPECT_TRUE(WIFEXITED(launcher.status) && WEXITSTATUS(launcher.status) == 1) << "a failure is no success";
    const std::string line = "orvikpos: folders.dat: not in the current directory nor in ~/.config/orvikpos";
    expectExitScreen(launcher, line);
    EXPECT_TRUE(writtenLast(launcher, line + "\r\n")) << "on stderr, once the terminal is given back";
    expectModesAsBefore(launcher, "after the error screen");
    stopLauncher(launcher);
    removeFixture(fixture);
}

namespace {

struct PipedRun {
    std::string written, said;
    int status;
};

// The launcher with the arguments, its input, output and errors pipes.
PipedRun runPiped(const std::vector<std::string>& arguments) {
    int output[2], errors[2];
    PipedRun run{"", "", -1};
    if (pipe(output) != 0 || pipe(errors) != 0) return run;
    pid_t child = fork();
    if (child == 0) {
        dup2(output[1], 1);
        dup2(errors[1], 2);
        close(output[0]);
        close(errors[0]);
        std::vector<char*> argv = {const_cast<char*>(ORVIKPOS_BINARY)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(ORVIKPOS_BINARY, argv.data());
        _exit(127);
    }
    close(output[1]);
    close(errors[1]);
    char buffer[512];
    ssize_t n;
    while ((n = read(output[0], buffer, sizeof buffer)) > 0) run.written.append(buffer, static_cast<size_t>(n));
    while ((n = read(errors[0], buffer, sizeof buffer)) > 0) run.said.append(buffer, static_cast<size_t>(n));
    waitpid(child, &run.status, 0);
    close(output[0]);
    close(errors[0]);
    return run;
}

}  // namespace

TEST(ExitOnATerminal, WithoutATerminalItSaysSoAndDrawsNothing) {
    PipedRun run = runPiped({});
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1);
    EXPECT_EQ(run.written, "");
    ASSERT_FALSE(run.said.empty());
    EXPECT_EQ(run.said.find('\n'), run.said.size() - 1) << run.said;
}

// --help and --version answer on stdout with status 0 without a terminal;
// on one, they leave it untouched. Any other argument is not read.
TEST(ExitOnATerminal, HelpAndVersionAnswerWithoutTouchingTheTerminal) {
    PipedRun help = runPiped({"--help"});
    EXPECT_TRUE(WIFEXITED(help.status) && WEXITSTATUS(help.status) == 0);
    EXPECT_EQ(help.written.find("Usage: orvikpos"), 0u) << help.written;
    for (const char* told : {"folders.dat", "~/.config/orvikpos", "XDG_CONFIG_HOME", "man orvikpos", "Esc"})
        EXPECT_NE(help.written.find(told), std::string::npos) << told;
    EXPECT_EQ(help.said, "");
    PipedRun version = runPiped({"--version", "--help"});
    EXPECT_TRUE(WIFEXITED(version.status) && WEXITSTATUS(version.status) == 0);
    EXPECT_TRUE(std::regex_match(version.written, std::regex("orvikpos [0-9]+\\.[0-9]+(\\.[0-9]+)?\n"))) << version.written;
    PipedRun other = runPiped({"--frobnicate"});
    EXPECT_TRUE(WIFEXITED(other.status) && WEXITSTATUS(other.status) == 1) << "not read: it still needs a terminal";

    Fixture fixture = standardFixture();
    Launcher launcher;
    openLauncherTerminal(launcher, LaunchSettings());
    launcher.pid = fork();
    if (launcher.pid == 0) {
        close(launcher.master);
        takeTerminalInChild(launcher.slave);
        execProgram(ORVIKPOS_BINARY, {"orvikpos", "--help"}, launcherEnvironment(fixture.folder, LaunchSettings()));
    }
    launcherStarted(launcher);
    ASSERT_TRUE(waitForExit(launcher));
    takeInTheRest(launcher);
    EXPECT_TRUE(WIFEXITED(launcher.status) && WEXITSTATUS(launcher.status) == 0);
    EXPECT_EQ(launcher.written.find("Usage: orvikpos"), 0u) << "nothing sent to the terminal before it";
    EXPECT_EQ(launcher.written.find('\x1b'), std::string::npos) << "no control sequence at all";
    expectModesAsBefore(launcher, "--help");
    stopLauncher(launcher);
    removeFixture(fixture);
}

// A terminal type terminfo does not know, or one without cursor addressing.
TEST(ExitOnATerminal, UnusableTerminalTypeIsAOneLineMessage) {
    const char* const terms[] = {"no-such-terminal", "dumb"};
    for (const char* term : terms) {
        Fixture fixture = standardFixture();
        LaunchSettings settings;
        settings.term = term;
        Launcher launcher;
        startLauncher(launcher, fixture.folder, settings);
        ASSERT_TRUE(waitForExit(launcher)) << term;
        takeInTheRest(launcher);
        EXPECT_TRUE(WIFEXITED(launcher.status) && WEXITSTATUS(launcher.status) == 1) << term;
        EXPECT_EQ(launcher.written.find("orvikpos: "), 0u) << term << ": " << launcher.written;
        EXPECT_EQ(launcher.written.find('\n'), launcher.written.size() - 1) << term << ": " << launcher.written;
        struct termios now;
        ASSERT_EQ(tcgetattr(launcher.slave, &now), 0);
        EXPECT_EQ(now.c_lflag, launcher.modesBefore.c_lflag) << term;
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}
