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
// program ends as it stands.
void runtimeError() {
    if (!trapArmed || trapEntered) endProgram();
    trapEntered = true;
    errorTrap();
}
