// The program's start and end under DOS. At the start the console takes
// the cursor over from DOS, so that the start-up messages follow the
// prompt, and breaks and critical errors come to the program for the whole
// run; the error screen runs from the frame that started start-up.
#include "../platform.h"
#include "../common/failure.h"
#include "../../screens/screens.h"
#include "../../shell/shell.h"
#include "cursor.h"
#include "jump.h"
#include "runhandlers.h"
#include "runtime.h"
#include "swap.h"

static JumpFrame startFrame;
Failure failure = {false, nullptr, nullptr};

void noteFailure(const char*, const Text&) { failure.noted = true; }

void startProgram() {
    installRunHandlers();
    prepareSwap();
    adoptBiosCursor();
    if (keepJumpFrame(&startFrame) != 0) errorTrap();
    startUp();
}

void jumpToErrorTrap() { jumpToFrame(&startFrame); }

void endProgram() {
    closeAll();
    restoreRunHandlers();
    exitToDos(failure.noted ? 1 : 0);
}
