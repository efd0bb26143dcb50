// The single file slot's rules, the same on every target. Only closeFile
// on the writing channel commits a write; closeAll, and with it the program
// end and the error trap, discards one that is still open, since nothing
// says the write was whole.
#include "fileslot.h"
#include "../platform.h"

enum SlotState { slotClosed, slotReading, slotWriting };

static SlotState state = slotClosed;
static int channelInUse = 0;
static Text nameInUse;
static char buffer[512];  // small: on DOS it shares the one segment with the heap
static int bufferFill = 0;

static Text zeroEnded(const Text& name) {
    Text path(name);
    appendByte(path, 0);
    return path;
}

static void takeSlot(SlotState use, int channel, const Text& name) {
    state = use;
    channelInUse = channel;
    nameInUse = name;
    bufferFill = 0;
}

static void releaseSlot() {
    state = slotClosed;
    channelInUse = 0;
    clearText(nameInUse);
}

const Text& fileInSlot() { return nameInUse; }

static void checkFree(int channel, const Text& name) {
    if (channel < 1 || state != slotClosed) runtimeError("internal error", name);
}

void openRead(const Text& name, int channel) {
    checkFree(channel, name);
    if (!slotOpenRead(zeroEnded(name))) runtimeError(slotFailure(), name);
    takeSlot(slotReading, channel, name);
}

void openWrite(const Text& name, int channel) {
    checkFree(channel, name);
    if (!slotOpenWrite(zeroEnded(name))) runtimeError(slotFailure(), name);
    takeSlot(slotWriting, channel, name);
}

// Straight into the reader's block: the slot's buffer is for writes.
size_t readFileBlock(char* into, size_t most) {
    if (state != slotReading) runtimeError("internal error", nameInUse);
    int got = slotRead(into, most < 0x4000 ? static_cast<int>(most) : 0x4000);
    if (got < 0) runtimeError(slotFailure(), nameInUse);
    return static_cast<size_t>(got);
}

static void endRead() {
    slotClose();
    releaseSlot();
}

static void discardWrite() {
    slotDiscard();
    releaseSlot();
}

// The error trap's closeAll discards the write.
[[noreturn]] static void failWrite() { runtimeError(slotFailure(), nameInUse); }

static void flushBuffer() {
    if (bufferFill > 0 && !slotWrite(buffer, static_cast<size_t>(bufferFill))) failWrite();
    bufferFill = 0;
}

void writeFileBytes(const char* data, size_t count) {
    if (state != slotWriting) runtimeError("internal error", nameInUse);
    // A block as large as the buffer goes straight to the file.
    if (count >= sizeof buffer) {
        flushBuffer();
        if (!slotWrite(data, count)) failWrite();
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        if (bufferFill == static_cast<int>(sizeof buffer)) flushBuffer();
        buffer[bufferFill++] = data[i];
    }
}

void closeFile(int channel) {
    if (state == slotClosed || channel != channelInUse) return;
    if (state == slotReading) {
        endRead();
        return;
    }
    flushBuffer();
    if (!slotCommit()) failWrite();
    releaseSlot();
}

void closeAll() {
    if (state == slotReading) endRead();
    if (state == slotWriting) discardWrite();
}
