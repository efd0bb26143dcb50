// The terminal's modes while the launcher runs: set up as matched pairs and
// undone in reverse order, handed to a command in between.
#pragma once
#include "capabilities.h"

// Saves the terminal's own modes; nothing is changed yet.
void saveTerminalModes();
void setUpTerminal();
void tearDownTerminal();    // the modes as they were before the start, cursor shown
void handOverTerminal();    // cooked mode, no mouse reports, for a command
void takeBackTerminal();    // after the command, and after a stop
// The same as handOverTerminal, with the cursor under the screen: before a stop.
void handOverTerminalAtStop();
// The terminal's size changed or is not known any more.
void terminalSizeChanged();
// The bytes that put a mode of graphics in force and undo it, while it is
// in force: a hand-over and a signal handler undo it, a take-back redoes
// it. nullptr for none.
void keepGraphicsModes(const char* on, const char* off);
// For signal handlers, async-signal-safe. Each touches the terminal only
// while the launcher's job is in its foreground.
bool terminalInLaunchersHands();  // set up, not handed over
void retakeRawModeFromSignal();   // the raw mode, where it was the launcher's
void resetTerminalFromSignal();   // restores what setUpTerminal changed
