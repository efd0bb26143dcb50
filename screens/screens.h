// The secondary screens: the shortcut editor, the screensaver, and the
// exit and error screens.
#pragma once
#include <stdint.h>
#include "../platform/common/text.h"

void runShortcutEditor(const Text& shortcutFilePath);

struct ScreensaverLine {
    int x, y, colour;  // a line from (350, 350) to (x, y)
};

void startScreensaverSequence();  // program start: the sequence starts over
uint32_t nextScreensaverRandom();  // a draw r is the state / 2^24
uint32_t screensaverState();       // after the last draw: how far the sequence has gone
ScreensaverLine nextScreensaverLine();  // three draws
void drawNextScreensaverLine();
void runScreensaver();

[[noreturn]] void showExitScreen();
[[noreturn]] void errorTrap();
