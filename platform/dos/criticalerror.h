// INT 24h for the run: installed at start-up, restored around each command
// and at the program's end.
#pragma once
#include <stdint.h>

void installCriticalErrorHandler();
void restoreCriticalErrorHandler();
// The handler a command gets: the one found at start-up (segment:offset).
uint32_t previousCriticalErrorVector();
