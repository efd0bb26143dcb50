// build/orvikpos in a pseudo-terminal as the end-to-end launcher starts it,
// with what a fault needs set up in the child before it runs the launcher.
#pragma once
#include <sys/resource.h>

#include <string>
#include <utility>
#include <vector>

#include "launcher.h"

struct ChildSetup {
    rlim_t fileSizeLimit = RLIM_INFINITY;
    rlim_t addressSpaceLimit = RLIM_INFINITY;
    // Another user than the one who owns the files; where the tests run as
    // root, the launcher runs as nobody from a copy in the folder, since the
    // build tree may lie where only root may enter.
    bool asNobody = false;
    size_t failAllocationsOver = 0;  // bytes; 0: every allocation as the system gives it
    bool hangupBlocked = false;  // as a supervisor may leave it
    int drainMilliseconds = 0;   // a slow line: each wait for the output to drain takes this long
    // A small file system of the child's own, mounted on this folder and filled
    // up once these files are written to it.
    std::string fullDisk;
    std::vector<std::pair<std::string, std::string>> filesOnDisk;  // name, bytes
    // A file that the child sees as a mount point: a copy of it beside it
    // (NAME.source) bound over it in a mount namespace of the child's own,
    // as a container's configuration file is.
    std::string bindMounted;
};

// The child exits with this status when the set-up cannot be made here.
enum { setupUnavailable = 125 };
// CI=true: a case that cannot be set up fails the run instead of being skipped.
bool runningOnCI();

void startLauncherWith(Launcher& launcher, const std::string& folder, const LaunchSettings& settings,
                       const ChildSetup& setup);
// Started, then waited for until the main screen stands; false if it never did.
bool startAtMainScreenWith(Launcher& launcher, const std::string& folder, const LaunchSettings& settings,
                           const ChildSetup& setup);
// A path as the running launcher sees it (its own mounts included).
std::string pathSeenBy(const Launcher& launcher, const std::string& path);
// Processor time the launcher has used so far, in milliseconds.
long processorMilliseconds(pid_t pid);
// Its peak resident memory so far, in KiB.
long peakMemoryKiB(pid_t pid);
// Closes the terminal's master side, as a terminal emulator does when it goes away.
void closeTerminal(Launcher& launcher);
// Ended within the time; the exit status is in launcher.status.
bool waitForEnd(Launcher& launcher, int milliseconds);
// Any process, a child or not; true once it has ended (a child of ours: become a zombie).
bool waitForProcessEnd(pid_t pid, int milliseconds);
// The bytes fed in pieces while the launcher's output is taken in, so that
// neither side blocks on a full terminal buffer.
void feedInput(Launcher& launcher, const std::string& bytes);
bool errorScreenShown(Launcher& launcher, int milliseconds = 5000);
// Names in a folder, sorted, one a line.
std::string folderListing(const std::string& folder);
