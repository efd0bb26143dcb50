// The temporary files of saves: NAME.PID.SERIAL.tmp beside the file saved,
// the front of NAME cut where the whole would not fit the folder's limit on
// a name. A save holds an flock on its temporary file from its creation to
// its end, so one whose lock can be taken belongs to no save under way,
// whatever PID namespace its launcher runs in.
#pragma once
#include <limits.h>
#include <stddef.h>

struct TemporaryName {
    char bytes[NAME_MAX + 1];
};

// The longest name the folder open as 'folder' takes, at most NAME_MAX.
size_t longestNameIn(int folder);
// The name a save of the file 'base' (a name without a folder) makes.
TemporaryName temporaryName(const char* base, long pid, unsigned serial, size_t longest);
// Whether 'entry' is exactly a name temporaryName makes for 'base'.
bool isTemporaryOf(const char* entry, const char* base, size_t longest);
// Removed when it is a regular file whose lock can be taken; true if so.
bool removeIfAbandoned(int folder, const char* name);
// Every temporary file of 'base' in the folder that no save holds.
void removeAbandonedIn(const char* folder, const char* base);
