// The scenarios' DOS: DOSBox, the program found when configuring, started
// on a configuration file with the host folder mounted as it is.
#include <vector>

#include "dosbox.h"
#include "machine.h"

const uint8_t interpreterColour = 0;

std::string driveAsMounted(const std::string& drive) { return drive; }

DosBoxRun runDosBox(const std::string& drive, const std::vector<std::string>& lines, int seconds,
                    const std::string& machine, const std::string& dosSettings) {
    std::vector<std::string> all = lines;
    all.push_back("exit");
    std::string confPath = drive + "/dosbox.conf";
    writeFile(confPath, dosboxConfiguration(drive, {}, all, machine, dosSettings));
    return runEmulator({ORVIK_DOSBOX, "-conf", confPath, "-noconsole"}, drive, seconds);
}
