// The single file slot with DOS handles. A file opened for writing is a
// temporary file in the same folder; closing the slot commits it to the
// disk, renames the old file to a backup name, renames the new one into
// its place and deletes the backup (a DOS rename cannot replace a file).
// A failed write or commit takes the temporary file with it and leaves the
// old file whole.
#include "../platform.h"
#include "interrupt.h"

enum SlotUse { slotFree, slotReading, slotWriting };
enum : uint16_t { readOnlyAttribute = 0x01, fileNotFound = 2 };

static SlotUse slotUse = slotFree;
static int slotChannel = 0;
static uint16_t slotHandle = 0;
static Text targetPath;     // zero-ended
static Text temporaryPath;  // zero-ended
static Text backupPath;     // zero-ended
static char buffer[512];
static uint16_t bufferFill = 0;
static uint16_t bufferAt = 0;

static uint16_t nearAddress(const void* at) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(at)); }

static Text zeroEnded(const Text& name) {
    Text path(name);
    appendByte(path, 0);
    return path;
}

// A file beside the given one: the same drive and folder, another name.
static Text besideFile(const Text& path, const char* name) {
    size_t cut = path.length - 1;
    while (cut > 0 && path.bytes[cut - 1] != '\\' && path.bytes[cut - 1] != '/' && path.bytes[cut - 1] != ':') --cut;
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

static void releaseSlot() {
    slotUse = slotFree;
    slotChannel = 0;
    slotHandle = 0;
    bufferFill = bufferAt = 0;
}

[[noreturn]] static void failWrite() {
    if (slotHandle != 0) closeHandle(slotHandle);
    deleteFile(temporaryPath);
    releaseSlot();
    runtimeError();
}

static void claimSlot(int channel) {
    if (channel < 1 || slotUse != slotFree) runtimeError();
}

void openRead(const Text& name, int channel) {
    claimSlot(channel);
    Text path = zeroEnded(name);
    Registers r = callInterrupt(0x21, dos(0x3D00, &path));
    if (carrySet(r)) runtimeError();
    slotHandle = r.ax;
    slotChannel = channel;
    slotUse = slotReading;
    bufferFill = bufferAt = 0;
}

int readFileByte() {
    if (slotUse != slotReading) runtimeError();
    if (bufferAt == bufferFill) {
        Registers r = dos(0x3F00);
        r.bx = slotHandle;
        r.cx = sizeof buffer;
        r.dx = nearAddress(buffer);
        r = callInterrupt(0x21, r);
        if (carrySet(r)) runtimeError();
        if (r.ax == 0) return -1;
        bufferFill = r.ax;
        bufferAt = 0;
    }
    return static_cast<uint8_t>(buffer[bufferAt++]);
}

static bool readOnlyFile(const Text& path) {
    Registers r = callInterrupt(0x21, dos(0x4300, &path));
    return !carrySet(r) && (r.cx & readOnlyAttribute) != 0;
}

void openWrite(const Text& name, int channel) {
    claimSlot(channel);
    targetPath = zeroEnded(name);
    temporaryPath = besideFile(targetPath, "ORVIKPOS.$$N");
    backupPath = besideFile(targetPath, "ORVIKPOS.$$B");
    if (readOnlyFile(targetPath)) runtimeError();
    Registers r = callInterrupt(0x21, dos(0x3C00, &temporaryPath));
    if (carrySet(r)) runtimeError();
    slotHandle = r.ax;
    slotChannel = channel;
    slotUse = slotWriting;
    bufferFill = 0;
}

static void flushBuffer() {
    if (bufferFill == 0) return;
    Registers r = dos(0x4000);
    r.bx = slotHandle;
    r.cx = bufferFill;
    r.dx = nearAddress(buffer);
    r = callInterrupt(0x21, r);
    // A full disk shows as fewer bytes written, not as an error.
    if (carrySet(r) || r.ax != bufferFill) failWrite();
    bufferFill = 0;
}

void writeFileBytes(const char* data, size_t count) {
    if (slotUse != slotWriting) runtimeError();
    for (size_t i = 0; i < count; ++i) {
        if (bufferFill == sizeof buffer) flushBuffer();
        buffer[bufferFill++] = data[i];
    }
}

static void putInPlace() {
    deleteFile(backupPath);
    uint16_t error = renameFile(targetPath, backupPath);
    bool hadOld = error == 0;
    if (!hadOld && error != fileNotFound) failWrite();
    if (renameFile(temporaryPath, targetPath) != 0) {
        if (hadOld) renameFile(backupPath, targetPath);
        failWrite();
    }
    if (hadOld) deleteFile(backupPath);
}

static void commitWrite() {
    flushBuffer();
    Registers r = dos(0x6800);
    r.bx = slotHandle;
    if (carrySet(callInterrupt(0x21, r))) failWrite();
    uint16_t handle = slotHandle;
    slotHandle = 0;
    if (!closeHandle(handle)) failWrite();
    putInPlace();
    releaseSlot();
}

void closeFile(int channel) {
    if (slotUse == slotFree || channel != slotChannel) return;
    if (slotUse == slotWriting) {
        commitWrite();
        return;
    }
    closeHandle(slotHandle);
    releaseSlot();
}

void closeAll() { closeFile(slotChannel); }

// At the program's end a write still open was cut short by an error: its
// temporary file goes, the old file stays.
void discardUnfinishedWrite() {
    if (slotUse != slotWriting) return;
    closeHandle(slotHandle);
    deleteFile(temporaryPath);
    releaseSlot();
}
