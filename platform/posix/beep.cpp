#include "../platform.h"
#include "output.h"
#include "capabilities.h"

void beep() {
    if (terminal.audibleBell != nullptr) pendingOutput += terminal.audibleBell;
    flushOutput();
}
