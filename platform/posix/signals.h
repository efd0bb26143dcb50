// Signals: every way out restores the terminal; a resize or a continue
// after a stop wakes the poll loop through a pipe.
#pragma once

void installSignalHandlers();
int wakeupDescriptor();  // readable after SIGWINCH or SIGCONT
void drainWakeups();
bool takeResize();
bool takeContinue();
// While a command runs, as system() does: SIGINT and SIGQUIT ignored, and
// SIGTTOU too, so that the launcher can take the terminal back.
void ignoreSignalsWhileWaiting();
void restoreSignalsAfterWaiting();
