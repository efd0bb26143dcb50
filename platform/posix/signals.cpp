#include "signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include "files.h"
#include "terminal.h"

// Every signal whose default action ends the process, but those of the
// faults below and SIGKILL; the real-time signals join them at start-up.
// SIGINT and SIGQUIT come only from kill: at the keyboard the raw mode makes
// Ctrl-C and Ctrl-\ keys.
static const int endingSignals[] = {
    SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef __linux__
    SIGIO, SIGPWR, SIGSTKFLT,  // elsewhere SIGIO is ignored by default and the others do not exist
#endif
};
// The launcher's own faults: the terminal is given back at once, on a stack
// of its own, so that a stack overflow still restores it.
static const int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// A write to a closed pipe or past the file size limit fails as a write
// (the save's error screen), instead of ending the launcher.
static const int ignoredSignals[] = {SIGPIPE, SIGXFSZ};
static const int stopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
static const int waitIgnoredSignals[] = {SIGINT, SIGQUIT, SIGTTOU};

static int wakeupPipe[2] = {-1, -1};
static volatile sig_atomic_t resized = 0;
static volatile sig_atomic_t continued = 0;
static volatile sig_atomic_t stopAsked = 0;
static volatile sig_atomic_t commandGroup = 0;  // the running command's process group, 0 when none runs
static volatile sig_atomic_t endAsked = 0;      // an ending signal that came while it ran
static sigset_t endingSet;  // the ending and the stop signals: one handler at a time
static struct sigaction beforeWaiting[3];
static sigset_t maskBeforeWaiting;  // what was blocked already stays blocked (a supervisor's SIGHUP)

static void wake() {
    if (wakeupPipe[1] >= 0) {
        ssize_t ignored = write(wakeupPipe[1], "w", 1);
        (void)ignored;
    }
}

static void handle(int signal, void (*handler)(int), int flags) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_mask = endingSet;
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
}

static void onResize(int) {
    int saved = errno;
    resized = 1;
    wake();
    errno = saved;
}

// The raw mode comes back before anything else can read: the shell has put
// its own modes in force, in which a read would wait for a whole line.
static void onContinue(int) {
    int saved = errno;
    retakeRawModeFromSignal();
    continued = 1;
    wake();
    errno = saved;
}

// The one end of the program by a signal, from a handler or after a
// command: the terminal given back, then the signal's default action
// (from a handler once it returns, the signal being held until then).
static void endBySignal(int signal) {
    removeSaveOnSignal();
    resetTerminalFromSignal();
    handle(signal, SIG_DFL, 0);
    raise(signal);
}

// A fault ends the launcher at once, also while a command runs.
static void onCrash(int signal) { endBySignal(signal); }

static void onEnding(int signal) {
    int saved = errno;
    if (commandGroup > 0) {
        endAsked = signal;
        kill(-commandGroup, signal);
    } else {
        endBySignal(signal);
    }
    errno = saved;
}

static void onStop(int signal);

void stopBy(int signal) {
    handle(signal, SIG_DFL, 0);
    raise(signal);
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal);
    sigprocmask(SIG_UNBLOCK, &own, nullptr);  // inside the handler the stop comes here
    handle(signal, onStop, SA_RESTART);
}

// With the launcher's screen on the terminal the poll loop hands it over
// as for a command (reports on their way dropped), then stops. Anywhere
// else, and in the background (a read or write there raises SIGTTIN or
// SIGTTOU), the stop comes at once, after whatever of the terminal is the
// launcher's is given back. A running command stops with the launcher, as
// a job stops whole: left to run it would read the shell's input from the
// background. Once continued, the wait gives it the foreground again.
static void onStop(int signal) {
    int saved = errno;
    if (terminalInLaunchersHands()) {
        stopAsked = signal;
        wake();
    } else {
        resetTerminalFromSignal();
        if (commandGroup > 0) kill(-commandGroup, signal);
        stopBy(signal);
    }
    errno = saved;
}

static void useAlternateStack() {
    static char stack[64 * 1024];
    stack_t alternate = {};
    alternate.ss_sp = stack;
    alternate.ss_size = sizeof stack;
    sigaltstack(&alternate, nullptr);
}

static void fillEndingSet() {
    sigemptyset(&endingSet);
    for (int signal : endingSignals) sigaddset(&endingSet, signal);
#ifdef SIGRTMIN
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&endingSet, signal);
#endif
    for (int signal : stopSignals) sigaddset(&endingSet, signal);
}

void installSignalHandlers() {
    if (pipe2(wakeupPipe, O_CLOEXEC | O_NONBLOCK) != 0) wakeupPipe[0] = wakeupPipe[1] = -1;
    useAlternateStack();
    fillEndingSet();
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&endingSet, signal) == 1) handle(signal, onEnding, 0);
    for (int signal : stopSignals) handle(signal, onStop, SA_RESTART);
    for (int signal : crashSignals) handle(signal, onCrash, SA_RESETHAND | SA_ONSTACK);
    for (int signal : ignoredSignals) handle(signal, SIG_IGN, 0);
    handle(SIGWINCH, onResize, SA_RESTART);
    handle(SIGCONT, onContinue, SA_RESTART);
}

int wakeupDescriptor() { return wakeupPipe[0]; }

void drainWakeups() {
    char bytes[64];
    if (wakeupPipe[0] < 0) return;
    while (read(wakeupPipe[0], bytes, sizeof bytes) > 0) {
    }
}

bool takeResize() {
    if (!resized) return false;
    resized = 0;
    return true;
}

bool takeContinue() {
    if (!continued) return false;
    continued = 0;
    return true;
}

int takeStop() {
    int signal = stopAsked;
    stopAsked = 0;
    return signal;
}

void ignoreSignalsWhileWaiting() {
    for (int i = 0; i < 3; ++i) {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(waitIgnoredSignals[i], &ignore, &beforeWaiting[i]);
    }
    sigprocmask(SIG_BLOCK, &endingSet, &maskBeforeWaiting);
}

void commandStarted(pid_t group) {
    commandGroup = group > 0 ? group : 0;
    sigprocmask(SIG_SETMASK, &maskBeforeWaiting, nullptr);
}

void commandEnded() {
    commandGroup = 0;
    if (endAsked != 0) endBySignal(endAsked);
}

void restoreSignalsAfterWaiting() {
    for (int i = 0; i < 3; ++i) sigaction(waitIgnoredSignals[i], &beforeWaiting[i], nullptr);
}
