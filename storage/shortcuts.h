// The shortcut file of a folder: nine commands, then nine names.
#pragma once
#include "records.h"

enum { shortcutItemCount = 2 * shortcutCount };

// Reads the 18 items from the file open for reading in the slot.
void readShortcutItems(ShortcutSet& set);
// Writes the 18 items to the file open for writing in the slot.
void writeShortcutItems(const Text* commands, const Text* names);
