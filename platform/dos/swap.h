// Running a command through the resident part, with the rest of the
// program swapped out (XMS, else EMS, else a hidden file in %TEMP% or the
// program's folder) or, without swap space, in the memory it leaves.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "../common/text.h"

// At start-up: the swap file's name, and a stale file of that name removed.
void prepareSwap();
// EXEC of the interpreter with the command tail (count, text, CR); with
// swapOut the program leaves the command nearly all memory. False when the
// interpreter could not be started, or the swap space could not be given
// back afterwards.
bool executeResident(const Text& interpreter, const uint8_t* tail, size_t tailBytes, bool swapOut);
