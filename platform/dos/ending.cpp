#include "../platform.h"
#include "dosexit.h"

void discardUnfinishedWrite();

void endProgram() {
    discardUnfinishedWrite();
    closeAll();
    exitToDos(0);
}
