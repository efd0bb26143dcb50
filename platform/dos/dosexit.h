// Small DOS services used by the start-up code and the program end.
#pragma once
#include <stdint.h>

// A text ended by '$', written through DOS.
void writeDosString(const char* dollarEnded);
[[noreturn]] void exitToDos(uint8_t status);
