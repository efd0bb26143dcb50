// Folders of settings and shortcut files for the launcher to start in, and
// the main screen they should give, cell by cell.
#pragma once
#include <string>

#include "launcher.h"
#include "shownbytes.h"

struct Shortcuts {
    std::string commands[9];
    std::string names[9];
};

struct Fixture {
    std::string folder;  // a fresh temporary folder, its real path
    std::string folderNames[3];
    Shortcuts shortcuts[3];
};

// Folders "Alpha", "Beta", "Gamma" with nine shortcuts each; all files written.
Fixture standardFixture();
void writeFolderSettings(const Fixture& fixture);
void writeShortcutFile(const Fixture& fixture, int folder);  // 1-3
void removeFixture(const Fixture& fixture);

void writeBytes(const std::string& path, const std::string& bytes);
std::string readBytes(const std::string& path);
bool fileExists(const std::string& path);
// The shortcut file's one line as the editor writes it.
std::string shortcutLine(const Shortcuts& shortcuts);

struct ExpectedCell {
    uint8_t glyph;
    int foreground, background;
    bool compared;  // false for the clock's digits
};
struct ExpectedScreen {
    ExpectedCell cells[25][80];
};

// The main screen's layout, with folder (1-3) on display and the pointer
// where the driver starts it.
ExpectedScreen expectedMainScreen(const Fixture& fixture, int folder);
// The same screen with the pointer moved to the cell, as the mouse left it.
ExpectedScreen pointerMovedTo(ExpectedScreen screen, int row, int column);
// The differences, at most a few, described; empty when the screen is as expected.
std::string screenDifferences(const Emulator& emulator, const ExpectedScreen& expected, int rowFrom = 1, int rowTo = 25);

// Started in the fixture's folder and waited for until the main screen stands.
bool startAtMainScreen(Launcher& launcher, const Fixture& fixture, const LaunchSettings& settings = LaunchSettings());
// Waits until the screen is as expected; the differences when it never was.
std::string waitForScreen(Launcher& launcher, const ExpectedScreen& expected, int milliseconds = 5000);
bool waitForFile(Launcher& launcher, const std::string& path, int milliseconds = 5000);
// The file a standard fixture's shortcut k of folder 1 touches, and the
// shortcuts of folder 1 that have run, as their digits.
std::string ranFile(const Fixture& fixture, int k);
std::string shortcutsRun(const Fixture& fixture);
// Waits until the main screen's key help and directory line stand.
bool waitForMainScreen(Launcher& launcher, const Fixture& fixture);
// The emulator's screen as text, for failure messages.
std::string screenDump(const Launcher& launcher);
// Waits until the glyphs stand anywhere on the screen.
bool waitForScreenText(Launcher& launcher, const std::string& glyphs, int milliseconds = 5000);

// Waits until a half or full block glyph stands on the rows: the
// screensaver in blocks.
bool waitForHalfBlocks(Launcher& launcher, int rowFrom = 1, int rowTo = 25, int milliseconds = 5000);
