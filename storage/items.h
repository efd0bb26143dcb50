// The text item format of every file: quoted or unquoted items separated
// by commas or CR LF, read from and written to the file in the slot.
#pragma once
#include "../platform/common/text.h"

// Reads count items into items[0 .. count-1]; too few is a run-time error.
void readItems(int count, Text* items);
// Writes the items as one line of quoted items ended by CR LF.
void writeItems(const Text* items, int count);
// The form of an item that the line can hold: a double quote becomes an
// apostrophe, NUL and Ctrl-Z are dropped.
Text storableItem(const Text& item);
