// The single file slot with POSIX calls. A file opened for writing is a
// temporary file beside it, put in the old file's place when the slot is
// closed, so a failed save never leaves a short or empty file behind.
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

#include "../platform.h"

enum SlotUse { slotFree, slotReading, slotWriting };

static SlotUse slotUse = slotFree;
static int slotChannel = 0;
static int slotFile = -1;
static Text targetPath;     // zero-ended
static Text temporaryPath;  // zero-ended
static mode_t targetMode = 0666;
static char buffer[4096];
static size_t bufferFill = 0;
static size_t bufferAt = 0;

static Text zeroEnded(const Text& name) {
    Text path(name);
    appendByte(path, 0);
    return path;
}

static void releaseSlot() {
    if (slotFile >= 0) close(slotFile);
    slotFile = -1;
    slotUse = slotFree;
    slotChannel = 0;
    bufferFill = bufferAt = 0;
}

// A failed save takes its temporary file with it; the old file stays whole.
[[noreturn]] static void failWrite() {
    unlink(temporaryPath.bytes);
    releaseSlot();
    runtimeError();
}

static void claimSlot(int channel) {
    if (channel < 1 || slotUse != slotFree) runtimeError();
    slotChannel = channel;
}

void openRead(const Text& name, int channel) {
    claimSlot(channel);
    Text path = zeroEnded(name);
    // Non-blocking, so that a FIFO in a file's place cannot hang the launcher.
    int file = open(path.bytes, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat status;
    if (file < 0 || fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (file >= 0) close(file);
        slotChannel = 0;
        runtimeError();
    }
    slotFile = file;
    slotUse = slotReading;
}

int readFileByte() {
    if (slotUse != slotReading) runtimeError();
    if (bufferAt == bufferFill) {
        ssize_t got;
        do got = read(slotFile, buffer, sizeof buffer);
        while (got < 0 && errno == EINTR);
        if (got < 0) runtimeError();
        if (got == 0) return -1;
        bufferFill = static_cast<size_t>(got);
        bufferAt = 0;
    }
    return static_cast<unsigned char>(buffer[bufferAt++]);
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

// A save cut short by a kill leaves its temporary file: the next save of the
// same file removes those whose launcher is gone.
static void removeAbandonedTemporaries() {
    size_t cut = nameStart(targetPath);
    const char* base = targetPath.bytes + cut;
    Text folder = folderOf(targetPath);
    DIR* listing = opendir(folder.bytes);
    if (listing == nullptr) return;
    size_t baseLength = strlen(base);
    while (struct dirent* entry = readdir(listing)) {
        long pid = temporaryOwner(entry->d_name, base, baseLength);
        if (pid == 0 || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        Text path(targetPath.bytes, cut);
        appendZeroEnded(path, entry->d_name);
        appendByte(path, 0);
        unlink(path.bytes);
    }
    closedir(listing);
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

void openWrite(const Text& name, int channel) {
    claimSlot(channel);
    // A file size limit must show as a failed write, not end the launcher.
    signal(SIGXFSZ, SIG_IGN);
    targetPath = resolvedTarget(zeroEnded(name));
    struct stat status;
    if (stat(targetPath.bytes, &status) == 0) {
        bool writable = access(targetPath.bytes, W_OK) == 0 && (status.st_mode & 0222) != 0;
        if (!S_ISREG(status.st_mode) || !writable) {
            slotChannel = 0;
            runtimeError();
        }
        targetMode = status.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        targetMode = 0666 & ~mask;
    }
    removeAbandonedTemporaries();
    if (!createTemporary()) {
        slotChannel = 0;
        runtimeError();
    }
    slotUse = slotWriting;
    bufferFill = 0;
}

static void flushBuffer() {
    size_t done = 0;
    while (done < bufferFill) {
        ssize_t put = write(slotFile, buffer + done, bufferFill - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) failWrite();
        done += static_cast<size_t>(put);
    }
    bufferFill = 0;
}

void writeFileBytes(const char* data, size_t count) {
    if (slotUse != slotWriting) runtimeError();
    for (size_t i = 0; i < count; ++i) {
        if (bufferFill == sizeof buffer) flushBuffer();
        buffer[bufferFill++] = data[i];
    }
}

static void syncFolderOf(const Text& path) {
    Text folder = folderOf(path);
    int handle = open(folder.bytes, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) return;
    fsync(handle);
    close(handle);
}

static void commitWrite() {
    flushBuffer();
    if (fchmod(slotFile, targetMode) != 0 || fsync(slotFile) != 0) failWrite();
    int file = slotFile;
    slotFile = -1;
    if (close(file) != 0) failWrite();
    if (rename(temporaryPath.bytes, targetPath.bytes) != 0) failWrite();
    releaseSlot();
    syncFolderOf(targetPath);
}

void closeFile(int channel) {
    if (slotUse == slotFree || channel != slotChannel) return;
    if (slotUse == slotWriting) {
        commitWrite();
        return;
    }
    releaseSlot();
}

void closeAll() { closeFile(slotChannel); }
