// The file slot's operations with POSIX calls. A file opened for writing is
// a temporary file created beside it and locked while the save lasts, given
// the old file's owner, attributes and permissions and put in its place by
// a rename when the slot commits, so a failed save never leaves a short or
// empty file behind.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../common/fileslot.h"
#include "../platform.h"
#include "attributes.h"
#include "files.h"
#include "temporaries.h"

static int slotFile = -1;
static Text targetPath;  // zero-ended
// The save's folder and its temporary file's name there, set before the
// file is made, so that a signal handler can remove it.
static int saveFolder = -1;
static TemporaryName temporary;
static volatile sig_atomic_t temporaryMade = 0;
static mode_t targetMode = 0666;
static uid_t targetOwner = static_cast<uid_t>(-1);
static gid_t targetGroup = static_cast<gid_t>(-1);
static const char* failure = "";

// Taken at the failing call, before a clean-up can change errno.
static bool failedWith(const char* why) {
    failure = why;
    return false;
}

const char* slotFailure() { return failure; }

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

// A save cut short by a kill leaves its temporary file. Start-up removes
// those beside each shortcut file: the folder of the name itself, never
// that of a link's target, and only the names a save makes.
void removeAbandonedSaves(const Text& name) {
    Text path = zeroEnded(name);
    Text folder = folderOf(path);
    removeAbandonedIn(folder.bytes, path.bytes + nameStart(path));
}

// Reads go through a buffer of their own: a read call for each small block
// would cost more than the copy.
static char readBuffer[65536];
static size_t readFill = 0, readAt = 0;

bool slotOpenRead(const Text& path) {
    // Non-blocking, so that a FIFO in a file's place cannot hang the launcher.
    int file = open(path.bytes, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file < 0) return failedWith(strerror(errno));
    struct stat status;
    bool known = fstat(file, &status) == 0;
    const char* why = !known ? strerror(errno) : S_ISDIR(status.st_mode) ? strerror(EISDIR) : "not a regular file";
    if (!known || !S_ISREG(status.st_mode)) {
        close(file);
        return failedWith(why);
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
        if (got < 0) {
            failedWith(strerror(errno));
            return -1;
        }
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

static void closeSaveFolder() {
    if (saveFolder >= 0) close(saveFolder);
    saveFolder = -1;
}

// Made with every signal blocked, so that a handler finds the name set
// exactly when the file exists.
static int createExclusively(const TemporaryName& name) {
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    temporary = name;
    int file = openat(saveFolder, temporary.bytes, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    temporaryMade = file >= 0;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return file;
}

// Locked for the whole save. A clean-up may have taken the file away
// before the lock was had: then it is made afresh under another name.
static bool lockedInPlace(int file) {
    int locked;
    do locked = flock(file, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    struct stat opened, named;
    return locked == 0 && fstat(file, &opened) == 0 && opened.st_nlink > 0 &&
           fstatat(saveFolder, temporary.bytes, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// A name of this launcher's own that is taken is looked at alone: one that
// no save holds (left by a launcher of the same PID before) is removed and
// made afresh. No other name is looked for after start-up.
static bool createTemporary() {
    static unsigned serial = 0;
    Text folder = folderOf(targetPath);
    saveFolder = open(folder.bytes, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (saveFolder < 0) return failedWith(strerror(errno));
    size_t longest = longestNameIn(saveFolder);
    const char* base = targetPath.bytes + nameStart(targetPath);
    failedWith(strerror(EEXIST));  // unless another failure says more
    for (int attempt = 0; attempt < 100; ++attempt) {
        TemporaryName name = temporaryName(base, static_cast<long>(getpid()), serial, longest);
        slotFile = createExclusively(name);
        if (slotFile >= 0 && lockedInPlace(slotFile)) return true;
        if (slotFile >= 0) {
            temporaryMade = 0;
            close(slotFile);
            slotFile = -1;
        } else if (errno != EEXIST) {
            failedWith(strerror(errno));
            break;
        } else if (removeIfAbandoned(saveFolder, name.bytes)) {
            continue;
        }
        ++serial;
    }
    closeSaveFolder();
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
    if (!S_ISREG(status.st_mode)) return failedWith(S_ISDIR(status.st_mode) ? strerror(EISDIR) : "not a regular file");
    if (!writable) return failedWith(strerror(EACCES));
    targetMode = status.st_mode & 07777;
    targetOwner = status.st_uid;
    targetGroup = status.st_gid;
    return true;
}

bool slotOpenWrite(const Text& path) {
    targetPath = resolvedTarget(path);
    if (!noteTarget()) return false;
    return createTemporary();
}

bool slotWrite(const char* from, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t put = write(slotFile, from + done, count - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return failedWith(put < 0 ? strerror(errno) : strerror(ENOSPC));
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

// Renamed while still locked, so that no clean-up can take it away first.
bool slotCommit() {
    keepOwner();
    if (targetOwner != static_cast<uid_t>(-1)) keepExtendedAttributes(targetPath.bytes, slotFile);
    if (fchmod(slotFile, targetMode) != 0 || fsync(slotFile) != 0) return failedWith(strerror(errno));
    // A file bound over its place (a container's configuration) is a mount
    // point, which no rename can replace: the old one stays.
    if (renameat(saveFolder, temporary.bytes, saveFolder, targetPath.bytes + nameStart(targetPath)) != 0)
        return failedWith(errno == EBUSY ? "a mount point, which a save cannot replace (Device or resource busy)"
                                         : strerror(errno));
    temporaryMade = 0;
    close(slotFile);
    slotFile = -1;
    fsync(saveFolder);
    closeSaveFolder();
    return true;
}

void slotDiscard() {
    if (temporaryMade) unlinkat(saveFolder, temporary.bytes, 0);
    temporaryMade = 0;
    if (slotFile >= 0) close(slotFile);
    slotFile = -1;
    closeSaveFolder();
}

void removeSaveOnSignal() {
    if (temporaryMade) unlinkat(saveFolder, temporary.bytes, 0);
}
