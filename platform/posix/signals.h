// Signals: every signal that ends the program gives the terminal back
// first; a stop gives it back as for a command and a continue takes it
// back; a resize or a continue wakes the poll loop through a pipe.
#pragma once
#include <sys/types.h>

void installSignalHandlers();
int wakeupDescriptor();  // readable after SIGWINCH, SIGCONT or a stop signal
void drainWakeups();
bool takeResize();
bool takeContinue();
// The stop signal that asked for a stop while the launcher's screen was on
// the terminal, 0 for none: the terminal is to be handed over, then stopBy.
int takeStop();
// Stops the program as the signal's default action does; returns once it
// is continued (at once where no shell could continue it).
void stopBy(int signal);
// While a command runs, as system() does: SIGINT and SIGQUIT ignored, and
// SIGTTOU too, so that the launcher can take the terminal back. The other
// ending signals are held until commandStarted names the command's process
// group; from then on they are passed on to it, and the launcher ends by
// them once the command has ended (commandEnded).
void ignoreSignalsWhileWaiting();
void commandStarted(pid_t group);  // 0 or less: none started
void commandEnded();
void restoreSignalsAfterWaiting();
