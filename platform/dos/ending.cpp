#include "../platform.h"
#include "dosexit.h"

void endProgram() {
    closeAll();
    exitToDos(0);
}
