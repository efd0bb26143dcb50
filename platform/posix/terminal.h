// The terminal's modes while the launcher runs: set up as matched pairs and
// undone in reverse order, handed to a command in between.
#pragma once
#include "capabilities.h"

// Saves the terminal's own modes; nothing is changed yet.
void saveTerminalModes();
void setUpTerminal();
void tearDownTerminal();    // the modes as they were before the start, cursor shown
void handOverTerminal();    // cooked mode, no mouse reports, for a command
void takeBackTerminal();    // after the command
// The terminal's size changed or is not known any more.
void terminalSizeChanged();
// What a signal handler also sends while a mode of graphics is in force; nullptr for nothing.
void undoOnSignal(const char* bytes);
// For a signal handler: async-signal-safe, restores what setUpTerminal changed.
void resetTerminalFromSignal();
