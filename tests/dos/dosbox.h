// One DOSBox run per scenario, headless: a host folder mounted as C: with
// the programs in C:\BIN and the launcher's files in C:\POS, an [autoexec]
// of the scenario's own lines, and a time limit.
#pragma once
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

// A dump written by SNAP or by SNAPAT T, as a screen; throws, and so ends
// the test, if the file is missing or of another size.
ScreenShot readSnapshot(const std::string& path);
// Keys still waiting in the BIOS buffer when the dump was taken.
int keysWaiting(const std::string& path);
