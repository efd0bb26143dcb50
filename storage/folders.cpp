#include "folders.h"
#include "items.h"
#include "../platform/platform.h"

// A relative base path is taken from the folder folders.dat was found in.
static bool absolutePath(const Text& path) { return path.length > 0 && path.bytes[0] == '/'; }

void readFolderSettings(FolderSettings& settings) {
    Text folder = settingsFolder();
    openRead(joinTexts(folder, Text("folders.dat")), 1);
    Text items[1 + folderCount];
    readItems(1 + folderCount, items);
    closeFile(1);
    settings.basePath = absolutePath(items[0]) ? items[0] : joinTexts(folder, items[0]);
    for (int f = 1; f <= folderCount; ++f) settings.folderNames[f] = items[f];
}

Text shortcutFileOf(const FolderSettings& settings, const Text& folder) {
    return joinTexts(settings.basePath, folder, Text(".dat"));
}
