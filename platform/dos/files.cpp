// The file slot's operations with DOS handles. A file opened for writing is
// a temporary file in the same folder; the commit puts it on the disk,
// renames the old file to a backup name, renames the new one into its place
// and deletes the backup (a DOS rename cannot replace a file).
#include "../common/fileslot.h"
#include "../platform.h"
#include "interrupt.h"
#include "segments.h"

enum : uint16_t { readOnlyAttribute = 0x01, fileNotFound = 2 };

static uint16_t slotHandle = 0;
// What went into the new file, to check against what the disk holds.
static uint32_t writtenBytes = 0;
static uint32_t roomForNewFile = 0xFFFFFFFF;  // bytes, as the drive said before the write
static Text targetPath;     // zero-ended
static Text temporaryPath;  // zero-ended
static Text backupPath;     // zero-ended

static bool isSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// A file beside the given one: the same drive and folder, another name.
static Text besideFile(const Text& path, const char* name) {
    size_t cut = path.length - 1;
    while (cut > 0 && !isSeparator(path.bytes[cut - 1])) --cut;
    Text beside(path.bytes, cut);
    appendZeroEnded(beside, name);
    appendByte(beside, 0);
    return beside;
}

static Registers dos(uint16_t ax, const Text* path = nullptr) {
    Registers r = registersFor(ax);
    if (path != nullptr) r.dx = nearAddress(path->bytes);
    return r;
}

static bool closeHandle(uint16_t handle) {
    Registers r = dos(0x3E00);
    r.bx = handle;
    return !carrySet(callInterrupt(0x21, r));
}

static bool deleteFile(const Text& path) { return !carrySet(callInterrupt(0x21, dos(0x4100, &path))); }

// The DOS error code, or 0 when the rename succeeded.
static uint16_t renameFile(const Text& from, const Text& to) {
    Registers r = dos(0x5600, &from);
    r.di = nearAddress(to.bytes);
    Registers out = callInterrupt(0x21, r);
    return carrySet(out) ? (out.ax == 0 ? 1 : out.ax) : 0;
}

// The name a save gives the old file while the new one takes its place:
// the file's own name with the extension $$B, so that the backup of each
// file of a folder says whose it is.
static Text backupOf(const Text& path) {
    size_t end = path.length > 0 && path.bytes[path.length - 1] == 0 ? path.length - 1 : path.length;
    size_t cut = end;
    for (size_t at = end; at > 0 && !isSeparator(path.bytes[at - 1]); --at)
        if (path.bytes[at - 1] == '.') {
            cut = at - 1;
            break;
        }
    Text backup(path.bytes, cut);
    appendZeroEnded(backup, ".$$B");
    appendByte(backup, 0);
    return backup;
}

static bool fileThere(const Text& path) { return !carrySet(callInterrupt(0x21, dos(0x4300, &path))); }

// A save cut between its two renames (a reset, a power cut) leaves the old
// file under its backup name and none under its own: it goes back.
static void restoreCutSave(const Text& path) {
    if (!fileThere(path)) renameFile(backupOf(path), path);
}

// The program shows no cause: a failure ends with status 1 alone.
const char* slotFailure() { return "refused by DOS"; }

// folders.dat is the current directory's, as DOS programs read theirs.
Text settingsFolder() { return Text(); }

// Every save in a folder uses the one temporary name there, which the next
// save creates afresh; one program runs at a time, so nothing else is left
// but the old file of a save cut between its renames.
void removeAbandonedSaves(const Text& name) {
    Text path(name);
    appendByte(path, 0);
    restoreCutSave(path);
}

static bool openedAs(const Registers& r) {
    if (carrySet(r)) return false;
    slotHandle = r.ax;
    return true;
}

bool slotOpenRead(const Text& path) {
    restoreCutSave(path);
    return openedAs(callInterrupt(0x21, dos(0x3D00, &path)));
}

int slotRead(char* into, int most) {
    Registers r = dos(0x3F00);
    r.bx = slotHandle;
    r.cx = static_cast<uint16_t>(most);
    r.dx = nearAddress(into);
    r = callInterrupt(0x21, r);
    return carrySet(r) ? -1 : r.ax;
}

void slotClose() {
    closeHandle(slotHandle);
    slotHandle = 0;
}

// The free clusters of the file's drive in bytes; all there is when the
// drive cannot say (a network drive).
static uint32_t freeBytesOnDriveOf(const Text& path) {
    Registers r = dos(0x3600);
    if (path.length > 2 && path.bytes[1] == ':') r.dx = static_cast<uint8_t>((path.bytes[0] | 0x20) - 'a' + 1);
    r = callInterrupt(0x21, r);
    if (r.ax == 0xFFFF) return 0xFFFFFFFF;
    return static_cast<uint32_t>(r.ax) * r.cx * r.bx;
}

static bool readOnlyFile(const Text& path) {
    Registers r = callInterrupt(0x21, dos(0x4300, &path));
    return !carrySet(r) && (r.cx & readOnlyAttribute) != 0;
}

bool slotOpenWrite(const Text& path) {
    targetPath = path;
    temporaryPath = besideFile(targetPath, "ORVIKPOS.$$N");
    backupPath = backupOf(targetPath);
    if (readOnlyFile(targetPath)) return false;
    writtenBytes = 0;
    roomForNewFile = freeBytesOnDriveOf(targetPath);
    return openedAs(callInterrupt(0x21, dos(0x3C00, &temporaryPath)));
}

// Everything lies in the program's one segment, so a count fits one call;
// a full disk shows as fewer bytes written, not as an error.
bool slotWrite(const char* from, size_t count) {
    Registers r = dos(0x4000);
    r.bx = slotHandle;
    r.cx = static_cast<uint16_t>(count);
    r.dx = nearAddress(from);
    r = callInterrupt(0x21, r);
    writtenBytes += count;
    return !carrySet(r) && r.ax == count;
}

// A disk may report a write as done that never reached it: DOSBox on a
// full disk gives the file a length and no cluster. So a new file larger
// than the room its drive had, or one whose length is not what was
// written, is a failed save.
static bool writtenWhole(uint16_t handle) {
    Registers r = dos(0x4202);
    r.bx = handle;
    r = callInterrupt(0x21, r);
    uint32_t length = static_cast<uint32_t>(r.dx) << 16 | r.ax;
    return !carrySet(r) && length == writtenBytes && writtenBytes <= roomForNewFile;
}

static bool putInPlace() {
    deleteFile(backupPath);
    uint16_t error = renameFile(targetPath, backupPath);
    bool hadOld = error == 0;
    if (!hadOld && error != fileNotFound) return false;
    if (renameFile(temporaryPath, targetPath) != 0) {
        if (hadOld) renameFile(backupPath, targetPath);
        return false;
    }
    if (hadOld) deleteFile(backupPath);
    return true;
}

bool slotCommit() {
    Registers r = dos(0x6800);
    r.bx = slotHandle;
    if (carrySet(callInterrupt(0x21, r)) || !writtenWhole(slotHandle)) return false;
    uint16_t handle = slotHandle;
    slotHandle = 0;
    return closeHandle(handle) && putInPlace();
}

void slotDiscard() {
    if (slotHandle != 0) closeHandle(slotHandle);
    slotHandle = 0;
    deleteFile(temporaryPath);
}
