// The "Program Change" screen: lists the nine shortcuts of the file and
// replaces one command and name, saving the whole file at once.
#include "screens.h"
#include "../platform/mouse.h"
#include "../platform/platform.h"
#include "../storage/shortcuts.h"

static void listShortcuts(const ShortcutSet& set) {
    clearScreen();
    writeText(Text("Program Change"), true);
    writeText(Text("0-Exit back to Orvik"), true);
    for (int k = 1; k <= shortcutCount; ++k) {
        char label[2] = {static_cast<char>('0' + k), '-'};
        writeText(Text(label, 2), false);
        writeText(set.names[k], false);
        writeText(Text(" ["), false);
        writeText(set.commands[k], false);
        writeText(Text("]"), true);
    }
    writeText(Text("Pick program you want to change..."), true);
}

static Text waitForKey() {
    for (;;) {
        Text key = pollKey();
        if (key.length > 0) return key;
        idle();
    }
}

void runShortcutEditor(const Text& shortcutFilePath) {
    clearScreen();
    mouseHide();
    setCursorVisible(true);
    for (;;) {
        ShortcutSet set;
        Text workingCommands[shortcutCount + 1];
        closeFile(1);
        openRead(shortcutFilePath, 1);
        readShortcutItems(set);
        listShortcuts(set);
        for (int k = 1; k <= shortcutCount; ++k) workingCommands[k] = set.commands[k];
        closeFile(1);
        Text key = waitForKey();
        if (sameText(key, "0")) break;
        if (key.length != 1 || key.bytes[0] < '1' || key.bytes[0] > '9') continue;
        int k = key.bytes[0] - '0';
        workingCommands[k] = readLine(Text("Type New Shortcut (Include Path):"));
        set.names[k] = readLine(Text("Type new Name: "));
        openWrite(shortcutFilePath, 1);
        writeShortcutItems(workingCommands, set.names);
    }
    clearScreen();
}
