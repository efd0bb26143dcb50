// The local clock, and the times the poll loop waits by.
#pragma once
#include <stdint.h>

int64_t monotonicMilliseconds();
int64_t monotonicMicroseconds();
// Until the wall clock's second changes, rounded up.
int millisecondsToNextSecond();
