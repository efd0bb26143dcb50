// The platform's unit tests link the text type without the system: a
// run-time error there (no memory left) simply ends the test program.
#include <stdio.h>
#include <stdlib.h>

#include "platform/platform.h"

void runtimeError(const char* cause) {
    fprintf(stderr, "run-time error in a platform unit test: %s\n", cause);
    abort();
}

void runtimeError(const char* cause, const Text&) { runtimeError(cause); }
