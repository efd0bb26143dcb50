#include "../platform.h"
#include "output.h"
#include "capabilities.h"

void beep() {
    appendCapability(pendingOutput, terminal.audibleBell);
    flushOutput();
}
