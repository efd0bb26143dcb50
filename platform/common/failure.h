// What the first run-time error of a run named, kept for the program's
// end: it makes the exit status 1, and on POSIX it is the line on stderr.
// Each target notes what it reports: DOS only that there was one.
#pragma once
#include "text.h"

struct Failure {
    bool noted;
    char* cause;  // zero-ended, nullptr when no memory was left for it
    char* file;   // zero-ended, nullptr when none
};
extern Failure failure;

// Only the first counts: an error met on the way to the end is its echo.
// Both are copied, since they may go with the work abandoned.
void noteFailure(const char* cause, const Text& file);
