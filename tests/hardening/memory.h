// The peak memory of this process over a stretch of work (Linux).
#pragma once

#include <stddef.h>

bool underAddressSanitizer();
// From now on in this process, a text of more than the given bytes cannot be
// allocated (0: every text can again), as when the memory left runs out.
void failTextAllocationsOver(size_t bytes);

// False where peaks say nothing: under AddressSanitizer, whose quarantine
// keeps freed memory, or where the kernel cannot reset the peak.
bool peakMemoryMeasurable();
void resetPeakMemory();
long peakMemoryKiB();
long currentMemoryKiB();
