// The bytes for the terminal, collected and then written in one go.
#pragma once
#include "../common/text.h"

extern Text pendingOutput;

// Writes pendingOutput to the terminal; a terminal that is gone drops it.
void flushOutput();
// Writes what the terminal takes at once and keeps the rest for later;
// true when nothing is left.
bool writeOutputWithoutWaiting();
