// What every DOS program built here stands on: the start-up code hands
// over to startProgram once the C++ world stands, and the program ends
// through DOS.
#pragma once
#include <stdint.h>

[[noreturn]] void startProgram();

// A text ended by '$', written through DOS.
void writeDosString(const char* dollarEnded);
[[noreturn]] void exitToDos(uint8_t status);
