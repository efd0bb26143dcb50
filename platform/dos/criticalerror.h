// INT 24h for the run: installed at start-up, restored around each command
// and at the program's end.
#pragma once

void installCriticalErrorHandler();
void restoreCriticalErrorHandler();
