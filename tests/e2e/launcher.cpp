/*
 * Runs a program on a pseudo-terminal and lets a test watch and drive it from the master side. A
 * start opens the terminal and its emulator, forks, and makes the slave the child's controlling
 * terminal before the exec. No thread reads in the background: output moves only while a test
 * calls in, and each chunk goes to the byte log, then to the emulator, whose replies may be typed
 * back. The waits repeat a look at that shared state and a short pump until a deadline.
 * stopLauncher must end each start.
 */
#include "launcher.h"
#include "shownbytes.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#ifndef ORVIKPOS_BINARY
#error "ORVIKPOS_BINARY names the launcher under test"
#endif

// Monotonic, so a change of the system's clock cannot stretch or cut a deadline.
int64_t millisecondsNow() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::vector<std::string> launcherEnvironment(const std::string& folder, const LaunchSettings& settings) {
    std::vector<std::string> environment = {
        "PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + folder, "TERM=" + settings.term, "PS1=$ ", "LC_ALL=C.UTF-8",
    };
    if (!settings.colorterm.empty()) environment.push_back("COLORTERM=" + settings.colorterm);
    if (!settings.comspec.empty()) environment.push_back("COMSPEC=" + settings.comspec);
    // An entry of the settings takes the place of one of the same name.
    for (const std::string& entry : settings.environment) {
        // The name keeps its '=', so PATH= does not match an entry that begins PATHEXT=.
        std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (std::string& kept : environment)
            if (kept.compare(0, name.size(), name) == 0) {
                kept = entry;
                replaced = true;
            }
        if (!replaced) environment.push_back(entry);
    }
    return environment;
}

void takeTerminalInChild(int slave) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // a failed test leaves no launcher behind
    // Only a session leader without a terminal can take one, so setsid has to come before
    // TIOCSCTTY.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    // A slave that is itself 0, 1 or 2 must stay open as a standard stream.
    if (slave > 2) close(slave);
}

// The pointers lead into the given strings, which must outlive them unchanged. The null at the end
// is how execve finds the length.
static std::vector<char*> pointersTo(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (const std::string& entry : strings) pointers.push_back(const_cast<char*>(entry.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

void execProgram(const char* path, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment) {
    std::vector<char*> argv = pointersTo(arguments), envp = pointersTo(environment);
    execve(path, argv.data(), envp.data());
    // Reached only when execve fails. _exit keeps the forked child from flushing the test's copied
    // stdio buffers or running its exit handlers.
    _exit(127);
}

void execLauncher(const std::vector<std::string>& environment, const char* binary) {
    // A relative path would be looked up from the current folder, which startLauncher has already
    // changed.
    if (binary == nullptr) binary = ORVIKPOS_BINARY;
    execProgram(binary, {binary}, environment);
}

void openLauncherTerminal(Launcher& launcher, const LaunchSettings& settings) {
    launcher.ended = false;
    launcher.emulatorAnswers = settings.emulatorAnswers;
    launcher.status = 0;
    launcher.written.clear();
    struct winsize size = {};
    size.ws_row = static_cast<unsigned short>(settings.rows);
    size.ws_col = static_cast<unsigned short>(settings.columns);
    size.ws_xpixel = static_cast<unsigned short>(settings.pixelWidth);
    size.ws_ypixel = static_cast<unsigned short>(settings.pixelHeight);
    // The size is set as the terminal opens, so the child's first query sees it.
    if (openpty(&launcher.master, &launcher.slave, nullptr, nullptr, &size) != 0) abort();
    tcgetattr(launcher.slave, &launcher.modesBefore);
    startEmulator(launcher.emulator, settings.rows, settings.columns);
}

void launcherStarted(Launcher& launcher) {
    // readOutput reads until nothing is left; on a blocking master its last read would hang the
    // test.
    fcntl(launcher.master, F_SETFL, fcntl(launcher.master, F_GETFL) | O_NONBLOCK);
}

void startLauncher(Launcher& launcher, const std::string& folder, const LaunchSettings& settings) {
    openLauncherTerminal(launcher, settings);
    std::vector<std::string> environment = launcherEnvironment(folder, settings);
    launcher.pid = fork();
    if (launcher.pid == 0) {
        close(launcher.master);
        takeTerminalInChild(launcher.slave);
        // The folder is both HOME and the current folder. Status 126 tells a failed chdir from a
        // failed exec, which gives 127.
        if (chdir(folder.c_str()) != 0) _exit(126);
        execLauncher(environment);
    }
    launcherStarted(launcher);
}

static void noticeEnd(Launcher& launcher) {
    // Once waitpid has reaped the child its number may go to another process, so it is not asked
    // about again.
    if (launcher.ended) return;
    int status = 0;
    if (waitpid(launcher.pid, &status, WNOHANG) == launcher.pid) {
        launcher.ended = true;
        launcher.status = status;
    }
}

static void takeIn(Launcher& launcher, const char* bytes, size_t count) {
    launcher.written.append(bytes, count);
    feedEmulator(launcher.emulator, bytes, count);
    std::string replies = emulatorReplies(launcher.emulator);
    // Replies go back as keyboard input, the way a terminal answers a query.
    if (!replies.empty() && launcher.emulatorAnswers) typeKeys(launcher, replies);
}

static void readOutput(Launcher& launcher) {
    char buffer[4096];
    for (;;) {
        ssize_t n = read(launcher.master, buffer, sizeof buffer);
        if (n <= 0) break;
        takeIn(launcher, buffer, static_cast<size_t>(n));
    }
}

void pumpFor(Launcher& launcher, int milliseconds) {
    int64_t until = millisecondsNow() + milliseconds;
    for (;;) {
        readOutput(launcher);
        noticeEnd(launcher);
        int64_t left = until - millisecondsNow();
        if (left <= 0) break;
        struct pollfd output = {launcher.master, POLLIN, 0};
        // Sleeps of at most 20 ms let an exit be noticed soon even when no output wakes the poll.
        poll(&output, 1, static_cast<int>(left < 20 ? left : 20));
    }
    // Picks up what came between the last read and the end of the time, such as a launcher's
    // parting bytes.
    readOutput(launcher);
}

void typeKeys(Launcher& launcher, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        // The master does not block, so a write may take only part or fail with EAGAIN while the
        // terminal's input is full; the rest is tried again.
        ssize_t n = write(launcher.master, bytes.data() + written, bytes.size() - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        }
    }
}

static std::string sgrReport(int code, int row, int column, char final) {
    // The column goes before the row: a press at row 5, column 10 is ESC [<0;10;5M, and its
    // release ends in m.
    return "\x1b[<" + std::to_string(code) + ";" + std::to_string(column) + ";" + std::to_string(row) + final;
}

std::string pressBytes(int row, int column) { return sgrReport(0, row, column, 'M'); }
std::string releaseBytes(int row, int column) { return sgrReport(0, row, column, 'm'); }
// Code 35 is 32 for motion plus 3 for no button.
std::string motionBytes(int row, int column) { return sgrReport(35, row, column, 'M'); }

void clickAt(Launcher& launcher, int row, int column) {
    typeKeys(launcher, pressBytes(row, column) + releaseBytes(row, column));
}

void resizeTerminal(Launcher& launcher, int rows, int columns) {
    struct winsize size = {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // The emulator changes first, because the ioctl signals the launcher and its redraw must be
    // read at the new size.
    resizeEmulator(launcher.emulator, rows, columns);
    ioctl(launcher.master, TIOCSWINSZ, &size);
}

bool waitForGlyphs(Launcher& launcher, int row, int column, const std::string& glyphs, int milliseconds) {
    int64_t until = millisecondsNow() + milliseconds;
    for (;;) {
        // One byte per cell, last column included: 21 glyphs from column 30 end at column 50.
        int last = column + static_cast<int>(glyphs.size()) - 1;
        if (seenGlyphs(launcher.emulator, row, column, last) == glyphs) return true;
        if (millisecondsNow() >= until) return false;
        pumpFor(launcher, 20);
    }
}

bool waitForExit(Launcher& launcher, int milliseconds) {
    int64_t until = millisecondsNow() + milliseconds;
    while (!launcher.ended && millisecondsNow() < until) pumpFor(launcher, 20);
    return launcher.ended;
}

bool waitForOutput(Launcher& launcher, const std::string& bytes, size_t from, int milliseconds) {
    int64_t until = millisecondsNow() + milliseconds;
    // Searching the whole log from 'from' finds bytes that two reads split.
    while (launcher.written.find(bytes, from) == std::string::npos) {
        if (millisecondsNow() >= until) return false;
        pumpFor(launcher, 10);
    }
    return true;
}

bool waitForClockTick(Launcher& launcher, int milliseconds) {
    // Any change in the eight clock cells counts, including a tick that was written but not yet
    // read.
    std::string shown = seenGlyphs(launcher.emulator, 1, 1, 8);
    int64_t until = millisecondsNow() + milliseconds;
    while (seenGlyphs(launcher.emulator, 1, 1, 8) == shown) {
        if (millisecondsNow() >= until) return false;
        pumpFor(launcher, 10);
    }
    return true;
}

void takeInTheRest(Launcher& launcher) {
    // The terminal delivers what reaches it in order, so a mark written to it
    // now comes out behind the last byte the launcher wrote.
    static const std::string mark = "\x1b]7777;all taken in\x07";
    // Written through the slave, it queues behind the launcher's output. A launcher still running
    // could write after it, and such bytes would be dropped.
    if (write(launcher.slave, mark.data(), mark.size()) != static_cast<ssize_t>(mark.size())) abort();
    std::string pending;
    int64_t until = millisecondsNow() + 5000;
    size_t at;
    while ((at = pending.find(mark)) == std::string::npos && millisecondsNow() < until) {
        char buffer[4096];
        ssize_t n = read(launcher.master, buffer, sizeof buffer);
        if (n > 0) {
            pending.append(buffer, static_cast<size_t>(n));
        } else {
            struct pollfd output = {launcher.master, POLLIN, 0};
            poll(&output, 1, 20);
        }
    }
    // The mark is cut off before the log and the emulator see it. If it has not come within five
    // seconds, all that was read is taken in.
    takeIn(launcher, pending.data(), at == std::string::npos ? pending.size() : at);
    noticeEnd(launcher);
}

bool writtenLast(const Launcher& launcher, const std::string& bytes) {
    const std::string& written = launcher.written;
    // The size check comes first, as the subtraction would wrap around on a shorter output.
    if (written.size() >= bytes.size() && written.compare(written.size() - bytes.size(), bytes.size(), bytes) == 0)
        return true;
    fprintf(stderr, "the output ends in: %s\n", shownBytes(written.substr(written.size() > 200 ? written.size() - 200 : 0)).c_str());
    return false;
}

void stopLauncher(Launcher& launcher) {
    // A launcher already reaped is not signalled, since its number may be in use again. Otherwise
    // the blocking waitpid leaves no zombie.
    if (!launcher.ended) {
        kill(launcher.pid, SIGKILL);
        waitpid(launcher.pid, &launcher.status, 0);
        launcher.ended = true;
    }
    close(launcher.master);
    close(launcher.slave);
    stopEmulator(launcher.emulator);
}
