// The program's start and end on a terminal.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "../memory/mousedriver.h"
#include "../platform.h"
#include "../../shell/shell.h"
#include "gpm.h"
#include "keysequences.h"
#include "screen.h"
#include "signals.h"
#include "terminal.h"

void endProgram() {
    closeAll();
    handCursorOverAtEnd();
    tearDownTerminal();
    exit(0);
}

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
