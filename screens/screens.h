// The secondary screens: the shortcut editor, the screensaver, and the
// exit and error screens.
#pragma once
#include <stdint.h>
#include "../platform/common/text.h"

void runShortcutEditor(const Text& shortcutFilePath);

extern uint32_t screensaverRandom;
void startScreensaverSequence();  // program start: the sequence starts over
uint32_t nextScreensaverRandom();  // a draw r is the state / 2^24
void runScreensaver();

[[noreturn]] void showExitScreen();
[[noreturn]] void errorTrap();
