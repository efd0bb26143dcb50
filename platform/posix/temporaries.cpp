#include "temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

size_t longestNameIn(int folder) {
    long longest = fpathconf(folder, _PC_NAME_MAX);
    return longest > 0 && longest < NAME_MAX ? static_cast<size_t>(longest) : NAME_MAX;
}

// The cut never splits a UTF-8 character, so the name still shows in a listing.
TemporaryName temporaryName(const char* base, long pid, unsigned serial, size_t longest) {
    char suffix[40];
    int suffixLength = snprintf(suffix, sizeof suffix, ".%ld.%u.tmp", pid, serial);
    size_t baseLength = strlen(base), kept = baseLength;
    size_t room = longest > static_cast<size_t>(suffixLength) ? longest - static_cast<size_t>(suffixLength) : 0;
    if (kept > room) {
        kept = room;
        while (kept > 0 && (static_cast<unsigned char>(base[kept]) & 0xC0) == 0x80) --kept;
    }
    TemporaryName name;
    memcpy(name.bytes, base, kept);
    memcpy(name.bytes + kept, suffix, static_cast<size_t>(suffixLength) + 1);
    return name;
}

// The decimal number that ends at 'end' (exclusive) and begins after a dot;
// false where there are no digits or more than fit 32 bits.
static bool numberBefore(const char* start, const char*& end, uint64_t& value) {
    const char* first = end;
    while (first > start && first[-1] >= '0' && first[-1] <= '9') --first;
    if (first == end || end - first > 10 || first == start || first[-1] != '.') return false;
    value = 0;
    for (const char* digit = first; digit < end; ++digit) value = value * 10 + static_cast<uint64_t>(*digit - '0');
    end = first - 1;
    return true;
}

// Read back from its end, then made again: only a name the save itself
// would make compares equal (no sign, space or leading zero, no PID out of
// range, no other file's name).
bool isTemporaryOf(const char* entry, const char* base, size_t longest) {
    size_t length = strlen(entry);
    if (length < 4 || strcmp(entry + length - 4, ".tmp") != 0) return false;
    const char* end = entry + length - 4;
    uint64_t serial, pid;
    if (!numberBefore(entry, end, serial) || !numberBefore(entry, end, pid)) return false;
    if (pid == 0 || pid > INT_MAX || serial > UINT_MAX) return false;
    TemporaryName made = temporaryName(base, static_cast<long>(pid), static_cast<unsigned>(serial), longest);
    return strcmp(made.bytes, entry) == 0;
}

// Never through a link, and only the file that was locked: the name could
// have been given to another file in between.
bool removeIfAbandoned(int folder, const char* name) {
    int file = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) return false;
    struct stat opened, named;
    bool removed = fstat(file, &opened) == 0 && S_ISREG(opened.st_mode) && flock(file, LOCK_EX | LOCK_NB) == 0 &&
                   fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
                   named.st_ino == opened.st_ino && unlinkat(folder, name, 0) == 0;
    close(file);
    return removed;
}

void removeAbandonedIn(const char* folder, const char* base) {
    DIR* listing = opendir(folder);
    if (listing == nullptr) return;
    int handle = dirfd(listing);
    size_t longest = longestNameIn(handle);
    while (struct dirent* entry = readdir(listing))
        if (isTemporaryOf(entry->d_name, base, longest)) removeIfAbandoned(handle, entry->d_name);
    closedir(listing);
}
