// The program's start and end on a terminal.
#include <setjmp.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "../common/failure.h"
#include "../memory/mousedriver.h"
#include "../platform.h"
#include "../../screens/screens.h"
#include "../../shell/shell.h"
#include "gpm.h"
#include "keysequences.h"
#include "screen.h"
#include "signals.h"
#include "terminal.h"

// The line that says what failed comes once the terminal is given back,
// as other programs write theirs: "orvikpos: FILE: CAUSE".
void endProgram() {
    closeAll();
    handCursorOverAtEnd();
    tearDownTerminal();
    if (!failure.noted) exit(0);
    // A cause without a copy: there was no memory left for one.
    const char* cause = failure.cause != nullptr ? failure.cause : "out of memory";
    if (failure.file != nullptr)
        fprintf(stderr, "orvikpos: %s: %s\n", failure.file, cause);
    else
        fprintf(stderr, "orvikpos: %s\n", cause);
    exit(1);
}

// The error screen runs from main's frame, which start-up was called from:
// the failing work's frames are left, not unwound (that would need the C++
// runtime library, which the program does without), and what they held
// stays allocated until the end, which follows the error screen. The
// signal mask main had comes back with the jump.
static sigjmp_buf startFrame;
static const char* startStack;  // main's frame: the failing work's lie below it

// The abandoned frames, copied word by word (their guard bytes are no
// data), so that what they hold is still referenced at the end, where a
// leak checker looks; the caller has put the registers among them.
static uintptr_t* volatile abandonedFrames;  // volatile: kept, though nothing reads it

__attribute__((no_sanitize_address, noinline)) static void keepAbandonedFrames() {
    const char* below = static_cast<const char*>(__builtin_frame_address(0));
    size_t words = static_cast<size_t>(startStack - below) / sizeof(uintptr_t);
    uintptr_t* copy = static_cast<uintptr_t*>(malloc(words * sizeof(uintptr_t)));
    if (copy == nullptr) return;
    // Read one by one: no copy routine that would look at the guard bytes.
    const volatile uintptr_t* from = reinterpret_cast<const volatile uintptr_t*>(below);
    for (size_t i = 0; i < words; ++i) copy[i] = from[i];
    abandonedFrames = copy;
}

void jumpToErrorTrap() {
    __builtin_unwind_init();  // every register saved in this frame
    keepAbandonedFrames();
    siglongjmp(startFrame, 1);
}

static const char usage[] =
    "Usage: orvikpos [--help | --version]\n"
    "A full-screen program launcher for 80 x 25 colour text screens: nine\n"
    "shortcuts in each of three folders, an editor, a screensaver.\n"
    "\n"
    "It reads folders.dat from the current directory, or else from\n"
    "$XDG_CONFIG_HOME/orvikpos (~/.config/orvikpos when that is not set), and\n"
    "the shortcut files it names; commands run in the directory it was\n"
    "started in, through $COMSPEC or /bin/sh. The terminal must be at least\n"
    "80 x 24.\n"
    "\n"
    "Keys: 1-9 run a shortcut, ! @ # show folder 1, 2 or 3, C changes a\n"
    "shortcut, Esc starts the screensaver, Q quits.\n"
    "\n"
    "The manual: man orvikpos. Examples: /usr/share/doc/orvikpos/examples.\n";

// Only these two are answered, before the terminal is touched; any other
// argument is not read. The exit status, or -1 for none of them; a failed
// write (a full disk, a closed pipe) is a failure.
static int answerArgument(int argc, char** argv) {
    if (argc < 2) return -1;
    if (strcmp(argv[1], "--help") == 0) {
        fputs(usage, stdout);
    } else if (strcmp(argv[1], "--version") == 0) {
        puts("orvikpos " ORVIK_VERSION_TEXT);
    } else {
        return -1;
    }
    return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
}

int main(int argc, char** argv) {
    int answered = answerArgument(argc, argv);
    if (answered >= 0) return answered;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        fputs("orvikpos: standard input and output must be a terminal\n", stderr);
        return 1;
    }
    if (!loadCapabilities(terminal, STDOUT_FILENO)) return 1;
    saveTerminalModes();
    installSignalHandlers();
    setUpTerminal();
    forgetTerminalScreen();
    loadKeySequences();
    attachMouseDriver(terminal.mouseReports || gpmConnected());
    char stackMark;
    startStack = &stackMark;
    if (sigsetjmp(startFrame, 1) != 0) errorTrap();
    startUp();
}
