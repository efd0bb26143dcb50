#include "shortcuts.h"
#include "items.h"

void readShortcutItems(ShortcutSet& set) {
    Text items[shortcutItemCount];
    readItems(shortcutItemCount, items);
    for (int k = 1; k <= shortcutCount; ++k) {
        set.commands[k] = static_cast<Text&&>(items[k - 1]);
        set.names[k] = static_cast<Text&&>(items[shortcutCount + k - 1]);
    }
}

void writeShortcutItems(const Text* commands, const Text* names) {
    Text items[shortcutItemCount];
    for (int k = 1; k <= shortcutCount; ++k) {
        items[k - 1] = commands[k];
        items[shortcutCount + k - 1] = names[k];
    }
    writeItems(items, shortcutItemCount);
}
