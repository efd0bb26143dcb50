// One DOSBox run per scenario, headless: a host folder mounted as C: with
// the programs in C:\BIN and the launcher's files in C:\POS, an [autoexec]
// of the scenario's own lines, and a time limit. Two DOS implementations
// run the scenarios, each linked into a test program of its own: DOSBox
// (rundosbox.cpp) and DOSBox-X (dosbox-x/rundosboxx.cpp).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "virtual/virtualplatform.h"

// A fresh, empty drive folder for the named scenario, with C:\BIN filled.
std::string freshDrive(const std::string& scenario);
// The host path of a file on the drive, given as a DOS path under C:\.
std::string onDrive(const std::string& drive, const std::string& dosPath);

struct DosBoxRun {
    bool finished;    // the [autoexec] reached its end within the time limit
    std::string log;  // DOSBox's own output, for failure messages
};
// Runs the lines with C:\POS current and C:\BIN on the path, then ends DOSBox.
// The machine is a VGA one unless another DOSBox machine type is named;
// `dosSettings` are lines for the [dos] section ("xms=false").
DosBoxRun runDosBox(const std::string& drive, const std::vector<std::string>& lines, int seconds = 30,
                    const std::string& machine = "svga_s3", const std::string& dosSettings = "");

// The colour in which the DOS's own interpreter writes its output, 0 when
// it takes the colours the cells hold (DOSBox; DOSBox-X's writes in 7 on 0).
extern const uint8_t interpreterColour;

// The folder of the drive as the [autoexec]'s MOUNT and IMGMOUNT lines name it.
std::string driveAsMounted(const std::string& drive);

// DOSBox-X only: the lines run while the steps are taken in order, for keys
// that must come at a moment (Ctrl-Break) rather than wait in the buffer.
// A step a string: "after FILE [SIZE]" waits until the file (a DOS path)
// is there and its size holds (or is SIZE), "after-change FILE" until its
// bytes differ from the drive's, "after-mode text|graphics" until the
// screen is in that kind of mode, "keys TEXT" types the keys: a key each
// character, ^b Ctrl-Break, ^c Ctrl-C, ^r Enter, ^e Escape, ^s a blank.
DosBoxRun runDosBoxTyping(const std::string& drive, const std::vector<std::string>& lines,
                          const std::vector<std::string>& steps, const std::string& dosSettings = "",
                          int seconds = 60);

// For the two runners: the configuration file's text, with the folders
// made on C: before the lines (those the drive holds empty), and a run of
// the emulator's command with its output in the drive's dosbox.log.
std::string dosboxConfiguration(const std::string& mountPath, const std::vector<std::string>& folders,
                                const std::vector<std::string>& lines, const std::string& machine,
                                const std::string& dosSettings);
DosBoxRun runEmulator(const std::vector<std::string>& command, const std::string& drive, int seconds);

// A dump written by SNAP or by SNAPAT T, as a screen; throws, and so ends
// the test, if the file is missing or of another size.
ScreenShot readSnapshot(const std::string& path);
// Keys still waiting in the BIOS buffer when the dump was taken.
int keysWaiting(const std::string& path);
