#include "shell.h"
#include "../platform/platform.h"
#include "../screens/screens.h"
#include "../storage/folders.h"
#include "state.h"

FolderSettings folderSettings;
Text currentFolder;
ShortcutSet shortcutSet;
Text shortcutFilePath;

void startUp() {
    startScreensaverSequence();
    reserveMouseThunk();
    armErrorTrap();
    writeText(Text("Initialize Setting File"), true);
    readFolderSettings(folderSettings);
    for (int k = 1; k <= folderCount; ++k)
        removeAbandonedSaves(shortcutFileOf(folderSettings, folderSettings.folderNames[k]));
    currentFolder = folderSettings.folderNames[1];
    writeText(Text("Initialize Screen"), true);
    setColour(15, 1);
    setScreenMode(textMode);
    buildMouseThunk();
    writeText(Text("Getting Mouse Data"), true);
    int16_t mousePresent = mouseReset();
    if (mousePresent != -1) writeText(Text("Mouse not found"), true);
    mouseShow();
    mouseSetRange(10, 10, 630, 190);
    MouseState unused;
    mouseStatus(unused.leftDown, unused.rightDown, unused.x, unused.y);
    writeText(Text("Open the Shortcut file"), true);
    runMainLoop(atResumeAfterCommand);
}
