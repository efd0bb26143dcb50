// Keys in the forms of control sequences that carry numbers: xterm's keys
// with modifiers (ESC [ 1 ; m X, ESC [ n ; m ~), a character's code
// (ESC [ code ; m u, and ESC [ 27 ; m ; code ~ of modifyOtherKeys), into
// the codes a PC keyboard gives for them.
#pragma once
#include <stddef.h>

#include "keydecoder.h"

// The key a whole control sequence without a private marker stands for;
// false when it stands for none (a terminal's reply among them).
bool keyOfControlSequence(const ControlSequence& sequence, char key[4], size_t& keyLength);
