// The virtual platform: the system's own code run in memory, driven by a
// script of keys and per-pass mouse states, with recorded command lines,
// a settable clock and real files in the current directory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/cells.h"

struct ScreenShot {
    Cell cells[screenRows][screenColumns];
    int cursorRow, cursorColumn;
    bool cursorVisible;
    int mode;
    std::string reason;  // "key", "command", "mouse N"
};

// What a command line does when the interpreter runs it.
struct CommandAction {
    enum Kind { print, writeFile, removeFile, changeDirectory, failToStart, typeKeys } kind;
    std::string argument;  // text printed, file path, directory or keys
    std::string content;   // for writeFile
};

// Thrown through the system's code: the program ended, or the script ran out.
struct ProgramEnd {
    int status;
};
struct ScriptEnd {};

struct ProgramOutcome {
    bool ended;        // reached endProgram
    int status;
    bool scriptRanOut;  // the test ended it: nothing left to do
    std::string cause, file;  // what the first run-time error named
};

// ---- The script ---------------------------------------------------------------
void virtualStart();  // a fresh machine: black screen, empty script, mouse present
void scriptKey(const std::string& key);        // one keystroke (two bytes for extended keys)
void scriptKeys(const std::string& keys);      // one keystroke a byte
void scriptLine(const std::string& typed);     // the bytes, then Enter
void scriptMouse(int buttons, int x, int y);   // the state of one mouseStatus call
void scriptWait(int polls);                    // this many empty key polls
// Something outside the program writes to the screen, when the script gets here.
void scriptPaint(int row, int column, const std::string& glyphs);
void setClock(const std::string& time, const std::string& date);
void setMousePresent(bool present);
void setGraphicsAvailable(bool available);
void onCommand(const std::string& line, const CommandAction& action);
void setInterpreterMissing(bool missing);

ProgramOutcome runProgram();

// ---- What the program did ---------------------------------------------------------
extern std::vector<std::string> commandLog;
extern std::vector<ScreenShot> screenShots;
extern int beepCount;
bool mousePointerShownForTest();
ScreenShot currentScreen();
std::string rowText(const ScreenShot& shot, int row);
std::string screenText(const ScreenShot& shot);  // 25 lines for failure messages
