// Keys in the forms of control sequences that carry numbers: xterm's keys
// with modifiers (ESC [ 1 ; m X, ESC [ n ; m ~), a character's code
// (ESC [ code ; m u, and ESC [ 27 ; m ; code ~ of modifyOtherKeys), into
// the codes a PC keyboard gives for them.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "keydecoder.h"

// The key a whole control sequence without a private marker stands for;
// false when it stands for none (a terminal's reply among them).
bool keyOfControlSequence(const ControlSequence& sequence, char key[4], size_t& keyLength);

// ESC and one byte, as a terminal sends Alt with a key (Ctrl with a letter
// as its control byte, Backspace as DEL): the PC's code for that key with
// Alt; false for a byte that is no such key.
bool keyOfAltByte(uint8_t byte, char key[4], size_t& keyLength);
