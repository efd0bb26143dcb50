#include "../platform/common/failure.h"
#include "../platform/platform.h"
#include "../screens/screens.h"
#include "state.h"

static bool trapArmed = false;
static bool trapEntered = false;

void armErrorTrap() {
    trapArmed = true;
    trapEntered = false;
}

// An error inside the error screen itself cannot be shown again: the
// program ends as it stands, with the first error's cause.
// The cause and the file are noted first: they may be the file slot's own.
void runtimeError(const char* cause, const Text& file) {
    noteFailure(cause, file);
    // The abandoned work's file goes with it: a save cut short is discarded
    // here, so that no later close can put a part of it in the old file's place.
    closeAll();
    if (!trapArmed || trapEntered) endProgram();
    trapEntered = true;
    jumpToErrorTrap();
}

void runtimeError(const char* cause) { runtimeError(cause, Text()); }
