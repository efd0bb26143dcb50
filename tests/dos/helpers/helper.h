// What the helper programs share: the command tail, files, the exit.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "../../../platform/dos/interrupt.h"

// The command tail without its leading blanks, zero-ended.
const char* commandTail();
// Writes `count` bytes from segment:offset to a new file; false on failure.
bool writeWholeFile(const char* name, uint16_t segment, uint16_t offset, uint16_t count);
[[noreturn]] void failWith(const char* dollarEnded);
// The value in decimal digits at `to`; the count of digits written.
size_t decimalText(unsigned value, char* to);
// The XMS driver's entry point, found once; false when there is no driver.
bool findXms();
// AX and DX into the driver; AX, BX and DX back.
uint16_t xmsCall(uint16_t ax, uint16_t& dx, uint16_t& bx);
