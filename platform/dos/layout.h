// Where the program's memory ends, as start-up found it, and where the
// resident part at the start of the image ends (on a paragraph).
#pragma once
#include <stdint.h>

extern uint32_t programTop;  // 10000h for a whole segment
extern "C" char __resident_end[];
