// The failure a run-time error names, for the line on stderr.
#include <stdlib.h>
#include <string.h>

#include "../common/failure.h"

Failure failure = {false, nullptr, nullptr};

void noteFailure(const char* cause, const Text& file) {
    if (failure.noted) return;
    failure.noted = true;
    failure.cause = strdup(cause);
    if (file.length > 0) failure.file = strndup(file.bytes, file.length);
}
