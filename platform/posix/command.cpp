// Commands through the command interpreter: $COMSPEC, else /bin/sh, with
// the terminal in its own modes and the command in the foreground.
#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../platform.h"
#include "input.h"
#include "screen.h"
#include "signals.h"
#include "terminal.h"

extern char** environ;

// "what failed: why", in the system's words for the error number.
[[noreturn]] static void failWithError(const char* what, int error, const Text& file) {
    static char cause[128];
    snprintf(cause, sizeof cause, "%s: %s", what, strerror(error));
    runtimeError(cause, file);
}

static const char* interpreter() {
    const char* named = getenv("COMSPEC");
    return named != nullptr && named[0] != 0 ? named : "/bin/sh";
}

// The interpreter's file: a name with a slash as it is, else the first
// executable regular file of that name along $PATH, else none (a bare name
// handed to posix_spawn would be taken as a file in the current folder).
// There is no fallback to /bin/sh for a file that is no program (the libc's
// execlp has one), so that such a file fails to start with ENOEXEC like any
// other interpreter that cannot start. The file comes zero-ended.
static Text interpreterFile(const char* name) {
    Text file;
    if (strchr(name, '/') != nullptr) {
        appendZeroEnded(file, name);
        appendByte(file, 0);
        return file;
    }
    const char* path = getenv("PATH");
    if (path == nullptr) path = "/bin:/usr/bin";
    for (const char* entry = path;; ++entry) {
        const char* end = strchrnul(entry, ':');
        clearText(file);
        if (end == entry) appendByte(file, '.');
        appendBytes(file, entry, static_cast<size_t>(end - entry));
        appendByte(file, '/');
        appendZeroEnded(file, name);
        appendByte(file, 0);
        struct stat status;
        if (stat(file.bytes, &status) == 0 && S_ISREG(status.st_mode) && access(file.bytes, X_OK) == 0) return file;
        if (*end == 0) return Text();
        entry = end;
    }
}

// Started without copying the launcher (posix_spawn: vfork and exec), in a
// process group of its own that holds the terminal's foreground from before
// the exec on, every signal at its default and none blocked.
static pid_t startInterpreter(const char* name, const Text& line, int& failure) {
    Text file = interpreterFile(name);
    if (file.length == 0) {
        failure = ENOENT;
        return -1;
    }
    Text command(line);
    appendByte(command, 0);
    char dashC[] = "-c";
    char* argv[4] = {const_cast<char*>(name), nullptr, nullptr, nullptr};
    if (line.length > 0) {
        argv[1] = dashC;
        argv[2] = command.bytes;
    }
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    failure = posix_spawnattr_init(&attributes);
    if (failure != 0) return -1;
    failure = posix_spawn_file_actions_init(&actions);
    if (failure != 0) {
        posix_spawnattr_destroy(&attributes);
        return -1;
    }
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 35)
    // Signals are blocked while the actions run, so SIGTTOU does not stop it.
    posix_spawn_file_actions_addtcsetpgrp_np(&actions, STDIN_FILENO);
#endif
    pid_t child = -1;
    failure = posix_spawn(&child, file.bytes, &actions, &attributes, argv, environ);
    if (failure != 0) child = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return child;
}

// A stop of the command alone (Ctrl-Z) is answered by letting it go on in
// the foreground, since nothing here could bring it back later; after a
// stop of the launcher with it, the same brings it back.
static void waitForChild(pid_t child) {
    setpgid(child, child);
    tcsetpgrp(STDIN_FILENO, child);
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
}

void runCommand(const Text& line) {
    handCursorOver();
    handOverTerminal();
    int stop = takeStop();  // asked for after the last look: the terminal is handed over already
    if (stop != 0) stopBy(stop);
    ignoreSignalsWhileWaiting();
    int failure = 0;
    pid_t child = startInterpreter(interpreter(), line, failure);
    bool started = child > 0;
    commandStarted(child);
    if (started) {
        waitForChild(child);
    } else {
        tcsetpgrp(STDIN_FILENO, getpgrp());  // a child that failed to exec may have taken the foreground
    }
    commandEnded();
    // Until the raw mode makes Ctrl-C a key again, it is a signal, and one
    // typed as the command ends (while a slow terminal drains) is dropped.
    takeBackTerminal();
    restoreSignalsAfterWaiting();
    forgetTerminalScreen();
    releaseMouseButtons();
    if (!started) failWithError("cannot run the command interpreter", failure, Text(interpreter()));
}

static Text currentDirectory() {
    Text directory;
    for (size_t room = 256;; room *= 2) {
        reserveText(directory, room);
        if (getcwd(directory.bytes, directory.capacity) != nullptr) {
            directory.length = strlen(directory.bytes);
            return directory;
        }
        if (errno != ERANGE) failWithError("cannot tell the current directory", errno, Text());
    }
}

// A POSIX shell's "cd" prints nothing; the DOS one prints the directory
// through the teletype, in the colours the cells hold.
void showCurrentDirectory() { writeTextKeepingColours(currentDirectory(), true); }
