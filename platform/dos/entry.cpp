// The launcher behind the start-up code: the console takes the cursor over
// from DOS, so that the start-up messages follow the prompt, and critical
// errors come to the program for the whole run.
#include "../../shell/shell.h"
#include "criticalerror.h"
#include "cursor.h"
#include "swap.h"
#include "start.h"

void startProgram() {
    installCriticalErrorHandler();
    prepareSwap();
    adoptBiosCursor();
    startUp();
}
