// The single file slot's rules, the same on every target. Only closeFile
// on the writing channel commits a write; closeAll, and with it the program
// end and the error trap, discards one that is still open, since nothing
// says the write was whole.
#include "fileslot.h"
#include "../platform.h"

enum SlotState { slotClosed, slotReading, slotWriting };

static SlotState state = slotClosed;
static int channelInUse = 0;
static char buffer[512];  // small: on DOS it shares the one segment with the heap
static int bufferFill = 0;

static Text zeroEnded(const Text& name) {
    Text path(name);
    appendByte(path, 0);
    return path;
}

static void takeSlot(SlotState use, int channel) {
    state = use;
    channelInUse = channel;
    bufferFill = 0;
}

static void releaseSlot() { takeSlot(slotClosed, 0); }

static void checkFree(int channel) {
    if (channel < 1 || state != slotClosed) runtimeError();
}

void openRead(const Text& name, int channel) {
    checkFree(channel);
    if (!slotOpenRead(zeroEnded(name))) runtimeError();
    takeSlot(slotReading, channel);
}

void openWrite(const Text& name, int channel) {
    checkFree(channel);
    if (!slotOpenWrite(zeroEnded(name))) runtimeError();
    takeSlot(slotWriting, channel);
}

// Straight into the reader's block: the slot's buffer is for writes.
size_t readFileBlock(char* into, size_t most) {
    if (state != slotReading) runtimeError();
    int got = slotRead(into, most < 0x4000 ? static_cast<int>(most) : 0x4000);
    if (got < 0) runtimeError();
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

[[noreturn]] static void failWrite() {
    discardWrite();
    runtimeError();
}

static void flushBuffer() {
    if (bufferFill > 0 && !slotWrite(buffer, static_cast<size_t>(bufferFill))) failWrite();
    bufferFill = 0;
}

void writeFileBytes(const char* data, size_t count) {
    if (state != slotWriting) runtimeError();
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
