// The procedures every screen calls. Each target (posix, dos, and the
// virtual platform of the tests) defines them in its own folder; the
// target is chosen when linking. platform/common/ holds what they share.
#pragma once
#include <stdint.h>
#include "common/text.h"
#include "runtimeerror.h"

// ---- Text console (common/console.cpp, all targets) ------------------------
void clearScreen();
void setColour(int foreground, int background);
void setColour(int foreground);  // keeps the background; drawing colour in graphics
void moveCursor(int row, int column);
// A text from a file or the keyboard, shown in the target's display form.
void writeText(const Text& text, bool advance);
// Code page 437 bytes written as they are (box glyphs and the system's own texts).
void writeGlyphs(const Text& glyphs, bool advance);
// As a command writes through the display's teletype: each cell keeps its colours.
void writeTextKeepingColours(const Text& text, bool advance);
Text readLine(const Text& prompt);  // common/readline.cpp
void setCursorVisible(bool visible);
int cursorRow();
int cursorColumn();

// ---- Keyboard, idle and time (per target) ---------------------------------
// Never waits: "" for no key, one character (a UTF-8 character on POSIX),
// or code 0 and the PC scan code for an extended key.
Text pollKey();
// Gives the processor back until input may have arrived or the clock's
// second may have changed; every waiting loop calls it between polls.
void idle();
void beep();
Text timeText();  // "hh:mm:ss"
Text dateText();  // "mm-dd-yyyy"

// ---- Command interpreter (per target) ---------------------------------------
void runCommand(const Text& line);
// The directory line of the main screen: what the interpreter's "cd" shows.
void showCurrentDirectory();

// ---- The settings file (per target) -------------------------------------------
// The folder that holds folders.dat, with its trailing separator: "" for
// the current directory, which always comes first; on POSIX, when it holds
// none, the user's configuration folder. Neither holding one is a run-time error.
Text settingsFolder();

// ---- The single file slot (common/fileslot.cpp over per-target operations) ---
void openRead(const Text& name, int channel);
// The new content replaces the old, whole, only when closeFile closes the
// channel; closed any other way the write is discarded and the old file stays.
void openWrite(const Text& name, int channel);
void closeFile(int channel);  // an unopened channel is ignored
void closeAll();              // a write still open is discarded
const Text& fileInSlot();     // the open file's name, an empty text when none
// Up to 'most' of the next bytes; how many, 0 only at the physical end of the file.
size_t readFileBlock(char* into, size_t most);
void writeFileBytes(const char* data, size_t count);
// The temporary files that saves of the named file, killed before they
// ended, left beside it; never those of a save still under way.
void removeAbandonedSaves(const Text& name);

// ---- Graphics (per target; clipping and rasterising in common/line.cpp) ----
enum { textMode = 0, graphicsMode = 12 };
void setScreenMode(int mode);
int screenMode();
void drawLine(int x1, int y1, int x2, int y2);

// ---- Program end (per target) -----------------------------------------------
// Status 1 after a run-time error, else 0.
[[noreturn]] void endProgram();
// Back to the frame that started start-up, which runs the error screen
// there: nothing of the failing work's stack stays under it.
[[noreturn]] void jumpToErrorTrap();

// ---- The mouse driver call (per target) -------------------------------------
void mouseCall(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx);
