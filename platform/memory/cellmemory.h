// The cells kept in memory, for the targets whose display is not video
// memory (POSIX, where a presenter sends their changes, and the tests).
#pragma once
#include "../common/cells.h"

extern Cell cellMemory[screenRows][screenColumns];
