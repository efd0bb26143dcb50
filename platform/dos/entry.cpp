// The launcher behind the start-up code: the console takes the cursor over
// from DOS, so that the start-up messages follow the prompt.
#include "../../shell/shell.h"
#include "cursor.h"
#include "start.h"

void startProgram() {
    adoptBiosCursor();
    startUp();
}
