#include "folders.h"
#include "items.h"
#include "../platform/platform.h"

void readFolderSettings(FolderSettings& settings) {
    openRead(Text("folders.dat"), 1);
    Text items[1 + folderCount];
    readItems(1 + folderCount, items);
    closeFile(1);
    settings.basePath = items[0];
    for (int f = 1; f <= folderCount; ++f) settings.folderNames[f] = items[f];
}

Text shortcutFileOf(const FolderSettings& settings, const Text& folder) {
    return joinTexts(settings.basePath, folder, Text(".dat"));
}
