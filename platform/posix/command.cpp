// Commands through the command interpreter: $COMSPEC, else /bin/sh, with
// the terminal in its own modes and the command in the foreground.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "../platform.h"
#include "input.h"
#include "screen.h"
#include "signals.h"
#include "terminal.h"

static const char* interpreter() {
    const char* named = getenv("COMSPEC");
    return named != nullptr && named[0] != 0 ? named : "/bin/sh";
}

[[noreturn]] static void startInChild(const char* program, const std::string& line, int reportFd) {
    defaultSignalsInChild();
    setpgid(0, 0);
    // SIGTTOU is still ignored here, as the launcher ignores it while it waits.
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(STDIN_FILENO, getpid());
    signal(SIGTTOU, SIG_DFL);
    if (line.empty()) {
        execlp(program, program, static_cast<char*>(nullptr));
    } else {
        execlp(program, program, "-c", line.c_str(), static_cast<char*>(nullptr));
    }
    int failure = errno;
    ssize_t ignored = write(reportFd, &failure, sizeof failure);
    (void)ignored;
    _exit(127);
}

// True when the interpreter was started; a stop (Ctrl-Z) is answered by
// letting the command go on in the foreground, since nothing here could
// bring it back later.
static bool waitForChild(pid_t child, int reportFd) {
    setpgid(child, child);
    tcsetpgrp(STDIN_FILENO, child);
    int failure = 0;
    ssize_t reported;
    do {
        reported = read(reportFd, &failure, sizeof failure);
    } while (reported < 0 && errno == EINTR);
    for (;;) {
        int status = 0;
        pid_t ended = waitpid(child, &status, WUNTRACED);
        if (ended < 0 && errno == EINTR) continue;
        if (ended < 0) break;
        if (WIFSTOPPED(status)) {
            tcsetpgrp(STDIN_FILENO, child);
            kill(-child, SIGCONT);
            continue;
        }
        break;
    }
    tcsetpgrp(STDIN_FILENO, getpgrp());
    return reported <= 0;
}

void runCommand(const Text& line) {
    handCursorOver();
    handOverTerminal();
    ignoreSignalsWhileWaiting();
    std::string command(line.bytes != nullptr ? line.bytes : "", line.length);
    bool started = false;
    int report[2];
    if (pipe2(report, O_CLOEXEC) == 0) {
        pid_t child = fork();
        if (child == 0) startInChild(interpreter(), command, report[1]);
        close(report[1]);
        if (child > 0) started = waitForChild(child, report[0]);
        close(report[0]);
    }
    restoreSignalsAfterWaiting();
    takeBackTerminal();
    terminalSizeChanged();
    forgetTerminalScreen();
    releaseMouseButtons();
    if (!started) runtimeError();
}

static std::string currentDirectory() {
    std::string directory(256, '\0');
    for (;;) {
        if (getcwd(&directory[0], directory.size()) != nullptr) {
            directory.resize(strlen(directory.c_str()));
            return directory;
        }
        if (errno != ERANGE) runtimeError();
        directory.resize(directory.size() * 2);
    }
}

// A POSIX shell's "cd" prints nothing; the DOS one prints the directory
// through the teletype, in the colours the cells hold.
void showCurrentDirectory() {
    std::string directory = currentDirectory();
    writeTextKeepingColours(Text(directory.data(), directory.size()), true);
}
