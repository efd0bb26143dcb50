// The program-wide state the Shell owns for the whole run.
#pragma once
#include <stdint.h>
#include "../platform/mouse.h"
#include "../storage/records.h"

extern FolderSettings folderSettings;  // read once at start-up
extern Text currentFolder;
extern ShortcutSet shortcutSet;        // the folder on display, read on every redraw
extern Text shortcutFilePath;          // the editor's file, set by the dispatch

// Where the main loop goes on after a pass.
enum Continuation { nextPass, atResumeAfterCommand, atClearAndRedraw, atReloadAndRedraw };

[[noreturn]] void runMainLoop(Continuation at);
void armErrorTrap();
void drawMainScreen();
void refreshClockLine();
Continuation dispatchCommand(const MouseState& mouseState);
