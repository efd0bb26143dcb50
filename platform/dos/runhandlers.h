// The run's own handlers of Ctrl-Break (INT 23h and the BIOS's INT 1Bh,
// with BREAK off) and of critical errors (INT 24h): installed at start-up,
// restored at the program's end.
#pragma once
#include <stdint.h>

void installRunHandlers();
void restoreRunHandlers();
// The INT 24h handler a command gets: the one found at start-up (segment:offset).
uint32_t previousCriticalErrorVector();
