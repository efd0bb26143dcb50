// The platform's unit tests link the text type without the system: a
// run-time error there (no memory left) simply ends the test program.
#include <stdio.h>
#include <stdlib.h>

#include "platform/platform.h"

void runtimeError() {
    fputs("run-time error in a platform unit test\n", stderr);
    abort();
}
