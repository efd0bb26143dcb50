// The scenarios' DOS in DOSBox-X: run.js beside this file under Node.js,
// the drive's files copied onto the emulator's own disk, which it mounts as
// ".", and back when the [autoexec] has ended.
#include <filesystem>
#include <vector>

#include "dosbox.h"
#include "machine.h"

namespace fs = std::filesystem;

const uint8_t interpreterColour = 0x07;

std::string driveAsMounted(const std::string&) { return "."; }

// The emulator's disk takes files only: the drive's empty folders, as DOS
// paths, for the [autoexec] to make.
static std::vector<std::string> emptyFolders(const std::string& drive) {
    std::vector<std::string> folders;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(drive)) {
        if (!entry.is_directory() || !fs::is_empty(entry.path())) continue;
        std::string folder = fs::relative(entry.path(), drive).string();
        for (char& c : folder)
            if (c == '/') c = '\\';
        folders.push_back(folder);
    }
    return folders;
}

static DosBoxRun runDosBoxX(const std::string& drive, const std::vector<std::string>& lines,
                            const std::vector<std::string>& steps, int seconds, const std::string& machine,
                            const std::string& dosSettings) {
    std::string confPath = drive + "/dosbox.conf";
    std::string stepsPath = drive + "/steps.txt";
    writeFile(confPath, dosboxConfiguration(".", emptyFolders(drive), lines, machine, dosSettings));
    std::string stepLines;
    for (const std::string& step : steps) stepLines += step + "\n";
    writeFile(stepsPath, stepLines);
    // The runner keeps the time limit; the margin is for Node.js to start
    // and for the disk to come back.
    return runEmulator({ORVIK_NODE, ORVIK_DOSBOX_X_RUNNER, drive, confPath, std::to_string(seconds), stepsPath},
                       drive, seconds + 30);
}

DosBoxRun runDosBox(const std::string& drive, const std::vector<std::string>& lines, int seconds,
                    const std::string& machine, const std::string& dosSettings) {
    return runDosBoxX(drive, lines, {}, seconds, machine, dosSettings);
}

DosBoxRun runDosBoxTyping(const std::string& drive, const std::vector<std::string>& lines,
                          const std::vector<std::string>& steps, const std::string& dosSettings, int seconds) {
    return runDosBoxX(drive, lines, steps, seconds, "svga_s3", dosSettings);
}
