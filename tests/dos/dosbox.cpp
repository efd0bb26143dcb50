/*
 * Sets up a scenario's drive folder, writes the emulator's configuration text, runs the emulator
 * as a child process and decodes the screen dumps the run leaves behind. A scenario starts with a
 * fresh drive, puts its files there through the DOS-to-host path mapping, runs, and then reads the
 * results from the same folder. The drive folder is the only state shared between these steps, so
 * dumps must be read before the scenario's drive is made anew.
 */
#include "dosbox.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "machine.h"

namespace fs = std::filesystem;

static const char* const helperPrograms[] = {"ORVIKPOS.COM", "KEYS.COM", "SNAP.COM", "SNAPAT.COM", "MOUSETST.COM",
                                             "HOG.COM", "VMODE.COM", "SPY.COM", "SPOIL.COM", "COUNT.COM",
                                             "FREE.COM"};

// The old folder goes first, so a dump left by an earlier run can't pass for a new one. Two
// scenarios of one name would delete each other's files.
std::string freshDrive(const std::string& scenario) {
    fs::path drive = fs::path(ORVIK_DOS_RUNS) / scenario;
    fs::remove_all(drive);
    fs::create_directories(drive / "BIN");
    fs::create_directories(drive / "POS");
    for (const char* program : helperPrograms)
        fs::copy_file(fs::path(ORVIK_DOS_PROGRAMS) / program, drive / "BIN" / program);
    return drive.string();
}

// The path must not begin with a backslash: it would become an absolute host path, and joining
// would drop the drive.
std::string onDrive(const std::string& drive, const std::string& dosPath) {
    std::string path = dosPath;
    for (char& c : path)
        if (c == '\\') c = '/';
    return (fs::path(drive) / path).string();
}

std::string dosboxConfiguration(const std::string& mountPath, const std::vector<std::string>& folders,
                                const std::vector<std::string>& lines, const std::string& machine,
                                const std::string& dosSettings) {
    std::ostringstream conf;
    // The [dos] section comes last before [autoexec] so that dosSettings still falls within it.
    conf << "[sdl]\nfullscreen=false\noutput=surface\nautolock=false\n"
            "[dosbox]\nmachine="
         << machine << "\nmemsize=16\n"
            "[cpu]\ncore=normal\ncputype=386\ncycles=max\n"
            "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
            "[midi]\nmpu401=none\nmididevice=none\n"
            "[dos]\nkeyboardlayout=none\n"
         << dosSettings << "\n[autoexec]\n@echo off\nmount c \""
         << mountPath << "\"\nc:\n";
    for (const std::string& folder : folders) conf << "md \\" << folder << "\n";
    conf << "path Z:\\;C:\\BIN\ncd \\POS\n";
    for (const std::string& line : lines) conf << line << "\n";
    return conf.str();
}

DosBoxRun runEmulator(const std::vector<std::string>& command, const std::string& drive, int seconds) {
    std::string logPath = drive + "/dosbox.log";
    pid_t child = fork();
    if (child == 0) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        FILE* log = freopen(logPath.c_str(), "w", stdout);
        // Standard error joins the same log, so messages from both streams reach run.log.
        if (log != nullptr) dup2(fileno(log), 2);
        std::vector<char*> arguments;
        for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        execv(arguments[0], arguments.data());
        // Reached only if execv fails; _exit skips the exit handlers and stdio buffers copied from
        // the test process, and 127 leaves finished false.
        _exit(127);
    }
    DosBoxRun run{false, ""};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        if (waitpid(child, &status, WNOHANG) == child) {
            run.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Reaps the killed child, so it has stopped writing before the log is read.
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.log = fileExists(logPath) ? readFile(logPath) : "";
    // A KEYS.ERR on the drive fails the test even if the emulator ended normally.
    std::string refused = onDrive(drive, "POS\\KEYS.ERR");
    if (fileExists(refused)) ADD_FAILURE() << readFile(refused);
    return run;
}

// 80 x 25 cells of two bytes make 4000; the nine bytes after them hold the cursor, mode and key
// buffer positions.
enum { cellBytes = 4000, snapshotBytes = cellBytes + 9 };

// A missing dump ends the test (gtest reports the exception) rather than
// comparing every row with nothing.
static std::string snapshotBytesOf(const std::string& path) {
    if (!fileExists(path)) throw std::runtime_error("no snapshot " + path);
    std::string bytes = readFile(path);
    if (bytes.size() != snapshotBytes)
        throw std::runtime_error("snapshot " + path + " holds " + std::to_string(bytes.size()) + " bytes");
    return bytes;
}

ScreenShot readSnapshot(const std::string& path) {
    std::string bytes = snapshotBytesOf(path);
    ScreenShot shot{};
    for (int i = 0; i < screenRows * screenColumns; ++i)
        shot.cells[i / screenColumns][i % screenColumns] =
            Cell{static_cast<uint8_t>(bytes[2 * i]), static_cast<uint8_t>(bytes[2 * i + 1])};
    // The dump counts from 0, ScreenShot from 1.
    shot.cursorColumn = static_cast<uint8_t>(bytes[cellBytes]) + 1;
    shot.cursorRow = static_cast<uint8_t>(bytes[cellBytes + 1]) + 1;
    // Bit 5 of the cursor's start line hides it.
    shot.cursorVisible = (static_cast<uint8_t>(bytes[cellBytes + 3]) & 0x20) == 0;
    shot.mode = static_cast<uint8_t>(bytes[cellBytes + 4]);
    return shot;
}

int keysWaiting(const std::string& path) {
    std::string bytes = snapshotBytesOf(path);
    auto word = [&](int at) { return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8; };
    int head = word(cellBytes + 5), tail = word(cellBytes + 7);
    // The buffer is a ring of 32 bytes, two a key; adding 32 keeps a wrapped tail positive: head
    // 60, tail 32 gives 4 bytes, 2 keys.
    return ((tail - head + 32) % 32) / 2;
}
