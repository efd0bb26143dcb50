// The records of the stored data. Arrays are indexed from 1, as the
// folders and shortcuts are numbered on screen; element 0 is unused.
#pragma once
#include "../platform/common/text.h"

enum { folderCount = 3, shortcutCount = 9 };

struct FolderSettings {
    Text basePath;
    Text folderNames[folderCount + 1];
};

struct ShortcutSet {
    Text commands[shortcutCount + 1];
    Text names[shortcutCount + 1];
};
