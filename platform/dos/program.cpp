// The program's start and end under DOS. At the start the console takes
// the cursor over from DOS, so that the start-up messages follow the
// prompt, and breaks and critical errors come to the program for the whole
// run.
#include "../platform.h"
#include "../../shell/shell.h"
#include "cursor.h"
#include "runhandlers.h"
#include "runtime.h"
#include "swap.h"

void startProgram() {
    installRunHandlers();
    prepareSwap();
    adoptBiosCursor();
    startUp();
}

void endProgram() {
    closeAll();
    restoreRunHandlers();
    exitToDos(0);
}
