// build/orvikpos in a pseudo-terminal of its own, its output read by a
// real terminal emulator.
#pragma once
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <vector>

#include "emulator.h"

struct LaunchSettings {
    std::string term = "xterm-256color";
    std::string colorterm;  // empty: not set
    std::string comspec;    // empty: not set
    int rows = 25;
    int columns = 80;
    int pixelWidth = 0, pixelHeight = 0;  // the pseudo-terminal's size in pixels; 0 as most have
    bool emulatorAnswers = true;  // false: the test answers the launcher's queries itself
    std::vector<std::string> environment;  // more entries, NAME=value
};

struct Launcher {
    pid_t pid;
    int master;
    int slave;  // kept open here to read the terminal's modes
    Emulator emulator;
    std::string written;  // every byte the launcher wrote
    bool ended;
    bool emulatorAnswers;
    int status;  // as waitpid gives it
    struct termios modesBefore;
};

void startLauncher(Launcher& launcher, const std::string& folder, const LaunchSettings& settings = LaunchSettings());
// The steps of startLauncher, for harnesses that set the child up further
// between taking the terminal and the exec.
void openLauncherTerminal(Launcher& launcher, const LaunchSettings& settings);
std::vector<std::string> launcherEnvironment(const std::string& folder, const LaunchSettings& settings);
void takeTerminalInChild(int slave);
// The program at the path with those arguments, the first its name.
[[noreturn]] void execProgram(const char* path, const std::vector<std::string>& arguments,
                              const std::vector<std::string>& environment);
// The build's launcher, or the given copy of it.
[[noreturn]] void execLauncher(const std::vector<std::string>& environment, const char* binary = nullptr);
void launcherStarted(Launcher& launcher);
// Kills it if it still runs.
void stopLauncher(Launcher& launcher);

// Takes in the launcher's output for up to the given time.
void pumpFor(Launcher& launcher, int milliseconds);
void typeKeys(Launcher& launcher, const std::string& bytes);
// The left button's SGR reports at the cell, as an xterm sends them, and
// motion with no button held.
std::string pressBytes(int row, int column);
std::string releaseBytes(int row, int column);
std::string motionBytes(int row, int column);
// A left click: press and release at once.
void clickAt(Launcher& launcher, int row, int column);
void resizeTerminal(Launcher& launcher, int rows, int columns);

// Waits until the glyphs (code page 437 bytes) stand at the place.
bool waitForGlyphs(Launcher& launcher, int row, int column, const std::string& glyphs, int milliseconds = 5000);
bool waitForExit(Launcher& launcher, int milliseconds = 5000);
// Waits until the launcher has written the bytes at or after 'from'.
bool waitForOutput(Launcher& launcher, const std::string& bytes, size_t from = 0, int milliseconds = 5000);
// Waits until the clock at the top left shows another second.
bool waitForClockTick(Launcher& launcher, int milliseconds = 3000);
// After the end: takes in every byte the launcher wrote, none left on the way.
void takeInTheRest(Launcher& launcher);
// Whether the launcher's output ends with the bytes; when not, the test's
// log shows how it ends.
bool writtenLast(const Launcher& launcher, const std::string& bytes);

int64_t millisecondsNow();
