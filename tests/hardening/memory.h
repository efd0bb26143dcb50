// The peak memory of this process over a stretch of work (Linux).
#pragma once

// False where peaks say nothing: under AddressSanitizer, whose quarantine
// keeps freed memory, or where the kernel cannot reset the peak.
bool peakMemoryMeasurable();
void resetPeakMemory();
long peakMemoryKiB();
long currentMemoryKiB();
