#include "signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include "files.h"
#include "terminal.h"

static const int endingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
static const int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
static const int waitIgnoredSignals[] = {SIGINT, SIGQUIT, SIGTTOU};

static int wakeupPipe[2] = {-1, -1};
static volatile sig_atomic_t resized = 0;
static volatile sig_atomic_t continued = 0;
static struct sigaction beforeWaiting[3];

static void wake() {
    int saved = errno;
    if (wakeupPipe[1] >= 0) {
        ssize_t ignored = write(wakeupPipe[1], "w", 1);
        (void)ignored;
    }
    errno = saved;
}

static void onResize(int) {
    resized = 1;
    wake();
}

static void onContinue(int) {
    continued = 1;
    wake();
}

// The default action follows once the handler returns (SA_RESETHAND).
static void onEnding(int signal) {
    removeSaveOnSignal();
    resetTerminalFromSignal();
    raise(signal);
}

static void handle(int signal, void (*handler)(int), int flags) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
}

// A stack of its own, so that a stack overflow still restores the terminal.
static void useAlternateStack() {
    static char stack[64 * 1024];
    stack_t alternate = {};
    alternate.ss_sp = stack;
    alternate.ss_size = sizeof stack;
    sigaltstack(&alternate, nullptr);
}

void installSignalHandlers() {
    if (pipe2(wakeupPipe, O_CLOEXEC | O_NONBLOCK) != 0) wakeupPipe[0] = wakeupPipe[1] = -1;
    useAlternateStack();
    for (int signal : endingSignals) handle(signal, onEnding, SA_RESETHAND);
    for (int signal : crashSignals) handle(signal, onEnding, SA_RESETHAND | SA_ONSTACK);
    handle(SIGWINCH, onResize, SA_RESTART);
    handle(SIGCONT, onContinue, SA_RESTART);
    handle(SIGPIPE, SIG_IGN, 0);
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

void ignoreSignalsWhileWaiting() {
    for (int i = 0; i < 3; ++i) {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(waitIgnoredSignals[i], &ignore, &beforeWaiting[i]);
    }
}

void restoreSignalsAfterWaiting() {
    for (int i = 0; i < 3; ++i) sigaction(waitIgnoredSignals[i], &beforeWaiting[i], nullptr);
}

