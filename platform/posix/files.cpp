// The file slot's operations with POSIX calls. A file opened for writing is
// a temporary file created beside it, put in the old file's place by a
// rename when the slot commits, so a failed save never leaves a short or
// empty file behind.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../common/fileslot.h"
#include "../platform.h"

static int slotFile = -1;
static Text targetPath;     // zero-ended
static Text temporaryPath;  // zero-ended
static mode_t targetMode = 0666;
static uid_t targetOwner = static_cast<uid_t>(-1);
static gid_t targetGroup = static_cast<gid_t>(-1);

static Text zeroEnded(const Text& name) {
    Text path(name);
    appendByte(path, 0);
    return path;
}

// The file the name leads to: a symbolic link is kept, its target replaced.
static Text resolvedTarget(const Text& path) {
    char resolved[PATH_MAX];
    struct stat status;
    if (lstat(path.bytes, &status) == 0 && S_ISLNK(status.st_mode) && realpath(path.bytes, resolved))
        return zeroEnded(Text(resolved));
    return path;
}

// The pid in a temporary file's name NAME.PID.N.tmp, or 0 if it is none of
// this file's.
static long temporaryOwner(const char* entry, const char* base, size_t baseLength) {
    if (strncmp(entry, base, baseLength) != 0 || entry[baseLength] != '.') return 0;
    char* end;
    long pid = strtol(entry + baseLength + 1, &end, 10);
    if (pid <= 0 || *end != '.') return 0;
    strtoul(end + 1, &end, 10);
    return strcmp(end, ".tmp") == 0 ? pid : 0;
}

// Where the file's own name starts in a zero-ended path.
static size_t nameStart(const Text& path) {
    size_t cut = path.length - 1;
    while (cut > 0 && path.bytes[cut - 1] != '/') --cut;
    return cut;
}

// The folder of a zero-ended path, zero-ended ("." for a bare name).
static Text folderOf(const Text& path) {
    Text folder(path.bytes, nameStart(path));
    if (folder.length == 0) appendByte(folder, '.');
    appendByte(folder, 0);
    return folder;
}

// A save cut short by a kill leaves its temporary file: start-up and each
// opening of the file remove those whose launcher is gone, so none outlives
// a restart. A live launcher's, its save under way, stays.
static void removeAbandonedTemporaries(const Text& target) {
    size_t cut = nameStart(target);
    const char* base = target.bytes + cut;
    Text folder = folderOf(target);
    DIR* listing = opendir(folder.bytes);
    if (listing == nullptr) return;
    size_t baseLength = strlen(base);
    while (struct dirent* entry = readdir(listing)) {
        long pid = temporaryOwner(entry->d_name, base, baseLength);
        if (pid == 0 || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        Text path(target.bytes, cut);
        appendZeroEnded(path, entry->d_name);
        appendByte(path, 0);
        unlink(path.bytes);
    }
    closedir(listing);
}

void removeAbandonedSaves(const Text& name) { removeAbandonedTemporaries(resolvedTarget(zeroEnded(name))); }

// Reads go through a buffer of their own: a read call for each small block
// would cost more than the copy.
static char readBuffer[65536];
static size_t readFill = 0, readAt = 0;

bool slotOpenRead(const Text& path) {
    removeAbandonedTemporaries(resolvedTarget(path));
    // Non-blocking, so that a FIFO in a file's place cannot hang the launcher.
    int file = open(path.bytes, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat status;
    if (file < 0 || fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (file >= 0) close(file);
        return false;
    }
    slotFile = file;
    readFill = readAt = 0;
    return true;
}

int slotRead(char* into, int most) {
    if (readAt == readFill) {
        ssize_t got;
        do got = read(slotFile, readBuffer, sizeof readBuffer);
        while (got < 0 && errno == EINTR);
        if (got < 0) return -1;
        readFill = static_cast<size_t>(got);
        readAt = 0;
    }
    size_t count = readFill - readAt < static_cast<size_t>(most) ? readFill - readAt : static_cast<size_t>(most);
    memcpy(into, readBuffer + readAt, count);
    readAt += count;
    return static_cast<int>(count);
}

void slotClose() {
    close(slotFile);
    slotFile = -1;
}

static bool createTemporary() {
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[40];
        snprintf(suffix, sizeof suffix, ".%ld.%u.tmp", static_cast<long>(getpid()), serial++);
        temporaryPath = Text(targetPath.bytes, targetPath.length - 1);
        appendZeroEnded(temporaryPath, suffix);
        appendByte(temporaryPath, 0);
        slotFile = open(temporaryPath.bytes, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (slotFile >= 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// What the new file takes over from the old one: its permissions, owner
// and group; a new file gets the usual permissions and the process's own.
static bool noteTarget() {
    struct stat status;
    targetOwner = static_cast<uid_t>(-1);
    targetGroup = static_cast<gid_t>(-1);
    if (stat(targetPath.bytes, &status) != 0) {
        mode_t mask = umask(0);
        umask(mask);
        targetMode = 0666 & ~mask;
        return true;
    }
    bool writable = access(targetPath.bytes, W_OK) == 0 && (status.st_mode & 0222) != 0;
    if (!S_ISREG(status.st_mode) || !writable) return false;
    targetMode = status.st_mode & 07777;
    targetOwner = status.st_uid;
    targetGroup = status.st_gid;
    return true;
}

bool slotOpenWrite(const Text& path) {
    // A file size limit must show as a failed write, not end the launcher.
    signal(SIGXFSZ, SIG_IGN);
    targetPath = resolvedTarget(path);
    if (!noteTarget()) return false;
    removeAbandonedTemporaries(targetPath);
    return createTemporary();
}

bool slotWrite(const char* from, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t put = write(slotFile, from + done, count - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

// The old owner and group where the process may give them (root, or a
// group the user belongs to); where it may not, the file is the user's, as
// any new file would be. Before fchmod, since a change of owner clears the
// set-user-ID bits.
static void keepOwner() {
    if (targetOwner == static_cast<uid_t>(-1)) return;
    int kept = fchown(slotFile, targetOwner, targetGroup);
    if (kept != 0) kept = fchown(slotFile, static_cast<uid_t>(-1), targetGroup);
    (void)kept;
}

static void syncFolderOf(const Text& path) {
    Text folder = folderOf(path);
    int handle = open(folder.bytes, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) return;
    fsync(handle);
    close(handle);
}

bool slotCommit() {
    keepOwner();
    if (fchmod(slotFile, targetMode) != 0 || fsync(slotFile) != 0) return false;
    int file = slotFile;
    slotFile = -1;
    if (close(file) != 0) return false;
    if (rename(temporaryPath.bytes, targetPath.bytes) != 0) return false;
    syncFolderOf(targetPath);
    return true;
}

void slotDiscard() {
    if (slotFile >= 0) close(slotFile);
    slotFile = -1;
    unlink(temporaryPath.bytes);
}
