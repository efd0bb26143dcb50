// The launcher's files for the DOS scenarios: three folders in C:\POS whose
// shortcuts run the test helpers, and the screens they should give.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "screens.h"
#include "virtual/virtualplatform.h"

struct FixtureFolder {
    const char* name;
    const char* file;  // as DOS names it
    std::string commands[9];
    std::string names[9];
};
extern const FixtureFolder fixtureFolders[3];

// FOLDERS.DAT, the three shortcut files and SHOW.BAT on the drive.
void writeLauncherFiles(const std::string& drive);
std::string shortcutFileBytes(const FixtureFolder& folder);
// The folder's shortcut file in C:\POS, in place of the one written before.
void writeShortcutFile(const std::string& drive, const FixtureFolder& folder);

// The batch line after the launcher that records whether its exit status
// was 1 or more, and what it recorded: DOSBox creates the redirected file
// before it tests the condition, so only the file's text tells.
extern const char* const recordExitStatus;

// The three ways the launcher swaps itself out for a command, each by the
// emulator's settings that leave it the first the launcher finds.
struct SwapMethod {
    const char* name;
    const char* dosSettings;
};
extern const SwapMethod swapMethods[3];
bool exitStatusWasOne(const std::string& drive);

// The running test's name, for the drive of its scenario.
std::string scenarioName();
// A fresh drive for the scenario with the launcher's files on it.
std::string launcherDrive(const std::string& scenario);

// The main screen of folder 1..3 with C:\POS current, its clock taken from `shot`.
ScreenShot expectedFixtureScreen(int folder, const ScreenShot& shot);
// The main screen of the content with its directory line, on row 20, in
// the colours the DOS's interpreter writes.
ScreenShot expectedMainScreenOnDos(const MainScreenContent& content);
ScreenShot expectedExitScreen();

// Rows 1 to `lastRow` as expected; row 1's time and date only in their form.
void expectMainScreen(const ScreenShot& shot, int folder, int lastRow = 25);
void expectExitScreen(const ScreenShot& shot);

// The screensaver's frame buffer after its first `lines` lines from program
// start, as the common rasteriser draws them: four planes of 38 400 bytes.
enum { planeBytes = 640 / 8 * 480, linesDrawn = 400 };
std::vector<uint8_t> expectedPlanes(int lines);
// "" when the dump holds the planes, else how many bytes differ and where.
std::string firstDifference(const std::string& actual, const std::vector<uint8_t>& expected);

// A blank 160 KB floppy image: FAT12, 512-byte clusters, 64 root entries.
std::string blankFloppy();
// The size and first cluster of a file in the root folder of such an
// image; -1 and -1 when it is not there.
struct FloppyEntry {
    long size, firstCluster;
};
FloppyEntry floppyEntry(const std::string& image, const std::string& name83);
