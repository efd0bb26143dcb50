// The program's start and end on a terminal.
#include <stdio.h>
#include <stdlib.h>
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

// The error screen runs on top of the failing work's frames, which the
// program never returns to: what they hold stays held until the end, which
// follows the error screen. (Unwinding them would need the C++ runtime
// library, which the program does without.)
void jumpToErrorTrap() { errorTrap(); }

int main() {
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
    startUp();
}
