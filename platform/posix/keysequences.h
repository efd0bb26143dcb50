// The escape sequences the input decoder looks for on this terminal.
#pragma once
#include <stddef.h>

#include "keydecoder.h"

extern KeySequence keySequences[];
extern size_t keySequenceCount;

// The key strings of $TERM from terminfo, then the built-in forms.
void loadKeySequences();
