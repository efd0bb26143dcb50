// The single file slot: closed, reading or writing. fileslot.cpp keeps its
// rules for every target (one file at a time, buffered bytes, and a new
// file that replaces the old one only when closeFile closes it after the
// whole write); each target does the few operations on its own files.
#pragma once
#include <stddef.h>
#include "text.h"

// ---- Per target (paths are zero-ended) -----------------------------------------
// Each answers whether it worked; the slot turns a failure into the run-time
// error, with slotFailure's words for why.
const char* slotFailure();
bool slotOpenRead(const Text& path);
// A new file that is to take the named one's place; the named one is not touched.
bool slotOpenWrite(const Text& path);
// The bytes read, 0 at the physical end of the file, -1 for a failure.
int slotRead(char* into, int most);
bool slotWrite(const char* from, size_t count);  // all of them
void slotClose();  // the file being read
// The new file on the disk and in the old one's place. After a failure the
// old file is whole and the slot discards the new one.
bool slotCommit();
// The new file closed and removed; the old one stays as it was.
void slotDiscard();
