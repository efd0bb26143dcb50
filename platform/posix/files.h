// What the POSIX files offer beyond the file slot's operations.
#pragma once

// For a signal handler that ends the program: the temporary file of a save
// under way removed (async-signal-safe).
void removeSaveOnSignal();
