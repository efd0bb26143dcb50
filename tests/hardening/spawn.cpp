/*
 * Runs the launcher in a forked child on a pseudo-terminal, with faults such as a full disk,
 * failing allocations or low limits arranged around it. The parent opens the terminal and builds
 * the environment first; the child then makes its mounts, gives up root, sets its limits and runs
 * the program, in that order. A fault that cannot be arranged in the child ends it with
 * setupUnavailable, so a caller learns of it from the exit status. The remaining functions feed
 * the running launcher, measure it through /proc and wait for its end, with the terminal open or
 * closed.
 */
#include "spawn.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/pidfd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "fixture.h"
#include "memory.h"

namespace {

// A short write counts as failure, so on the small file system of makeFullDisk a file that does
// not fit makes the set-up fail instead of leaving a truncated one.
bool writeWhole(const std::string& path, const std::string& bytes) {
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) return false;
    bool whole = write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // close stands first so that it also runs after a short write.
    return close(file) == 0 && whole;
}

bool writeMapping(const char* file, const std::string& line) {
    int handle = open(file, O_WRONLY);
    if (handle < 0) return false;
    // The kernel takes an ID map in a single write, so the rest of a short one could not be sent
    // afterwards.
    bool done = write(handle, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(handle);
    return done;
}

// A mount namespace of the child's own, entered as root where that is
// allowed, else through a user namespace that maps the user onto root.
bool ownMountNamespace() {
    // Where / is a shared mount, mounts made here would spread to the rest of the system unless
    // the whole tree is made private first.
    if (unshare(CLONE_NEWNS) == 0) return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    // Read before unshare: inside the new user namespace, until the maps are written, both would
    // read as the overflow ID.
    uid_t uid = geteuid();
    gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    // Without privilege the kernel refuses gid_map until setgroups has been denied, so this goes
    // first.
    writeMapping("/proc/self/setgroups", "deny");
    // For user 1000 the line is "0 1000 1": one ID, root inside, 1000 outside.
    return writeMapping("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") &&
           writeMapping("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n") &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool makeFullDisk(const ChildSetup& setup) {
    if (!ownMountNamespace()) return false;
    // The result is not needed: a folder already there will do, and without one the mount fails.
    // Only the mount is private to the child; the folder itself stays on the real disk.
    mkdir(setup.fullDisk.c_str(), 0755);
    if (mount("tmpfs", setup.fullDisk.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) return false;
    // These go in before the filler, while there is still room for them.
    for (const auto& file : setup.filesOnDisk)
        if (!writeWhole(setup.fullDisk + "/" + file.first, file.second)) return false;
    int filler = open((setup.fullDisk + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    if (filler < 0) return false;
    char block[512] = {};
    while (write(filler, block, sizeof block) > 0) {
    }
    // Blocks of 512 bytes fill quickly; single bytes then take what a refused block may have left,
    // so that not even one more byte fits.
    while (write(filler, block, 1) > 0) {
    }
    close(filler);
    return true;
}

bool bindOverItself(const std::string& file) {
    // The bytes are read before the mount covers the file. Renaming onto a mount point fails with
    // EBUSY, while writing to it in place reaches this copy.
    const std::string source = file + ".source";
    return ownMountNamespace() && writeWhole(source, readBytes(file)) &&
           mount(source.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

bool becomeNobody() {
    struct passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) return false;
    // The user ID goes last, since after it the process may no longer change its groups.
    return setgroups(0, nullptr) == 0 && setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0;
}

// Mounting needs root, so it precedes becomeNobody, and chdir follows it, so that the folder is
// entered with the launcher's own rights. Failures leave through _exit, which neither flushes
// stdio buffers copied from the parent nor runs its exit handlers.
[[noreturn]] void runInChild(int slave, const std::string& folder, const std::vector<std::string>& environment,
                             const ChildSetup& setup, const std::string& binary) {
    takeTerminalInChild(slave);
    if (!setup.fullDisk.empty() && !makeFullDisk(setup)) _exit(setupUnavailable);
    if (!setup.bindMounted.empty() && !bindOverItself(setup.bindMounted)) _exit(setupUnavailable);
    if (setup.asNobody && geteuid() == 0 && !becomeNobody()) _exit(setupUnavailable);
    if (chdir(folder.c_str()) != 0) _exit(126);
    // Set after the disk was filled, so the file size limit cannot cut the filler short. Soft and
    // hard limits are the same, which keeps an unprivileged launcher from raising them again.
    struct rlimit fileSize = {setup.fileSizeLimit, setup.fileSizeLimit};
    struct rlimit addressSpace = {setup.addressSpaceLimit, setup.addressSpaceLimit};
    if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0 || setrlimit(RLIMIT_AS, &addressSpace) != 0) _exit(setupUnavailable);
    sigset_t blocked;
    sigemptyset(&blocked);
    if (setup.hangupBlocked) sigaddset(&blocked, SIGHUP);
    // The signal mask survives exec, so this replaces whatever the test process had blocked;
    // SIGHUP is blocked only on request.
    sigprocmask(SIG_SETMASK, &blocked, nullptr);
    execLauncher(environment, binary.empty() ? nullptr : binary.c_str());
}

// A copy of the launcher in the folder it runs in, where the user nobody may run it.
std::string launcherCopyIn(const std::string& folder) {
    std::string copy = folder + "/orvikpos";
    writeBytes(copy, readBytes(ORVIKPOS_BINARY));
    chmod(copy.c_str(), 0755);
    return copy;
}

// Large allocations fail: through the preloaded allocator, or under
// AddressSanitizer (which must come first) through its own limit.
void failAllocations(std::vector<std::string>& environment, size_t over) {
    if (underAddressSanitizer()) {
        // The limit is in whole MiB, rounded down: 5000000 bytes become 4. Without
        // allocator_may_return_null the sanitizer would end the program instead of returning null.
        environment.push_back("ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=" +
                              std::to_string(over >> 20));
        return;
    }
    environment.push_back("LD_PRELOAD=" ORVIK_MEMORY_FAILURE_LIBRARY);
    environment.push_back("ORVIK_FAIL_ALLOCATIONS_OVER=" + std::to_string(over));
}

// Under AddressSanitizer its runtime is then no longer the first library.
void slowDrain(std::vector<std::string>& environment, int milliseconds) {
    environment.push_back("LD_PRELOAD=" ORVIK_SLOW_DRAIN_LIBRARY);
    environment.push_back("ORVIK_DRAIN_MILLISECONDS=" + std::to_string(milliseconds));
    if (underAddressSanitizer()) environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
}

long statusField(pid_t pid, const char* name) {
    FILE* status = fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (status == nullptr) return -1;
    char line[256];
    long value = -1;
    size_t length = strlen(name);
    // The colon must follow directly, so a longer field name with the same beginning does not
    // match. From "VmHWM: 5120 kB" atol takes 5120. The result stays -1 if no line matches, as for
    // a zombie, which has no memory fields.
    while (fgets(line, sizeof line, status))
        if (strncmp(line, name, length) == 0 && line[length] == ':') value = atol(line + length + 1);
    fclose(status);
    return value;
}

}  // namespace

bool runningOnCI() {
    const char* ci = getenv("CI");
    return ci != nullptr && strcmp(ci, "true") == 0;
}

void startLauncherWith(Launcher& launcher, const std::string& folder, const LaunchSettings& settings,
                       const ChildSetup& setup) {
    openLauncherTerminal(launcher, settings);
    std::vector<std::string> environment = launcherEnvironment(folder, settings);
    if (setup.failAllocationsOver != 0) failAllocations(environment, setup.failAllocationsOver);
    if (setup.drainMilliseconds != 0) slowDrain(environment, setup.drainMilliseconds);
    // Made before the fork, while still root, since nobody may be unable to read the build tree.
    std::string binary = setup.asNobody && geteuid() == 0 ? launcherCopyIn(folder) : std::string();
    launcher.pid = fork();
    if (launcher.pid == 0) {
        // A master left open in the child would keep the terminal alive after closeTerminal, and
        // no hangup would come.
        close(launcher.master);
        runInChild(launcher.slave, folder, environment, setup, binary);
    }
    launcherStarted(launcher);
}

bool startAtMainScreenWith(Launcher& launcher, const std::string& folder, const LaunchSettings& settings,
                           const ChildSetup& setup) {
    startLauncherWith(launcher, folder, settings, setup);
    return waitForGlyphs(launcher, 2, 32, "Keyboard Commands:") && waitForGlyphs(launcher, 1, 3, ":");
}

std::string pathSeenBy(const Launcher& launcher, const std::string& path) {
    return "/proc/" + std::to_string(launcher.pid) + "/root" + path;
}

long processorMilliseconds(pid_t pid) {
    FILE* stat = fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (stat == nullptr) return -1;
    char text[1024];
    size_t n = fread(text, 1, sizeof text - 1, stat);
    fclose(stat);
    text[n] = 0;
    const char* after = strrchr(text, ')');  // the program's name may hold blanks
    if (after == nullptr) return -1;
    unsigned long user = 0, system = 0;
    // Fields 3 to 15 after the name: state ... utime stime.
    if (sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2) return -1;
    // Ticks to milliseconds: at 100 ticks a second, 7 ticks give 70, so shorter spans than 10 ms
    // do not show.
    return static_cast<long>((user + system) * 1000 / sysconf(_SC_CLK_TCK));
}

long peakMemoryKiB(pid_t pid) { return statusField(pid, "VmHWM"); }

void closeTerminal(Launcher& launcher) {
    close(launcher.master);
    // Tells waitForEnd that there is no more output to take in.
    launcher.master = -1;
}

bool waitForProcessEnd(pid_t pid, int milliseconds) {
    int handle = pidfd_open(pid, 0);
    // ESRCH means the process has ended and been reaped already; other failures say nothing about
    // it and count as not ended. A zombie can still be opened, and polls as ended at once.
    if (handle < 0) return errno == ESRCH;
    struct pollfd ended = {handle, POLLIN, 0};
    bool gone = poll(&ended, 1, milliseconds) == 1;
    close(handle);
    return gone;
}

bool waitForEnd(Launcher& launcher, int milliseconds) {
    if (launcher.master >= 0) return waitForExit(launcher, milliseconds);
    // waitpid cannot block here, as the process has ended. The ended flag keeps it from being
    // reaped twice.
    if (!launcher.ended && waitForProcessEnd(launcher.pid, milliseconds)) {
        waitpid(launcher.pid, &launcher.status, 0);
        launcher.ended = true;
    }
    return launcher.ended;
}

void feedInput(Launcher& launcher, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = write(launcher.master, bytes.data() + written, std::min<size_t>(bytes.size() - written, 1024));
        if (n > 0) written += static_cast<size_t>(n);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return;
        // After progress only waiting output is taken in; with the buffer full, 2 ms give the
        // launcher time to read. If it ends or the write fails, the rest of the bytes is dropped
        // without notice.
        pumpFor(launcher, n > 0 ? 0 : 2);
        if (launcher.ended) return;
    }
}

bool errorScreenShown(Launcher& launcher, int milliseconds) {
    return waitForGlyphs(launcher, 1, 1, "Something horribly wrong happened, something that I did NOT expect.",
                         milliseconds);
}

std::string folderListing(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
        closedir(dir);
    }
    // readdir gives no fixed order, so listings could not be compared unsorted. A folder that
    // cannot be opened gives the same "" as an empty one.
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const std::string& name : names) listing += name + "\n";
    return listing;
}
