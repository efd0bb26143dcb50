#include "../platform.h"
#include "criticalerror.h"
#include "dosexit.h"

void endProgram() {
    closeAll();
    restoreCriticalErrorHandler();
    exitToDos(0);
}
