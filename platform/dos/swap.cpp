// The high part of the swap: the plan for the resident part, the swap
// space to try in order, and the fallback when there is none.
#include "swap.h"
#include <stddef.h>
#include "../platform.h"
#include "environment.h"
#include "heap.h"
#include "interrupt.h"
#include "layout.h"
#include "runhandlers.h"
#include "segments.h"

struct SwapPlan {  // as resident.S reads it
    uint16_t method, keepParagraphs, fullParagraphs, swapFrom, swapBytes, outcome;
    uint16_t xmsEntry[2];
    uint16_t swapHandle, unused;
    uint16_t previousCritical[2];
    uint16_t execBlock[7];
    uint8_t xmsMove[16];
    char interpreter[80];
    char swapFile[80];
};
static_assert(sizeof(SwapPlan) == 214 && offsetof(SwapPlan, execBlock) == 24 && offsetof(SwapPlan, swapFile) == 134,
              "the layout resident.S reads");
extern "C" SwapPlan swapPlan;
extern "C" void swapAndExecute();

enum : uint16_t { noSwap = 0, xmsSwap = 1, emsSwap = 2, fileSwap = 3 };
enum : uint16_t { commandRan = 0, noSwapSpace = 1, notStarted = 2, swapSpaceKept = 3 };

static bool copyZeroEnded(char* to, size_t room, const Text& text) {
    if (text.length >= room) return false;
    for (size_t i = 0; i < text.length; ++i) to[i] = text.bytes[i];
    to[text.length] = 0;
    return true;
}

// ORVKssss.SWP, ssss our segment in hex: a launcher started from a command
// of another one has a name of its own.
static Text swapFileName() {
    Text folder = environmentValue("TEMP=");
    if (folder.length == 0) folder = programFolder();
    if (folder.length > 0 && folder.bytes[folder.length - 1] != '\\' && folder.bytes[folder.length - 1] != ':')
        appendByte(folder, '\\');
    appendZeroEnded(folder, "ORVK");
    uint16_t segment = programSegment();
    for (int shift = 12; shift >= 0; shift -= 4) appendByte(folder, "0123456789ABCDEF"[(segment >> shift) & 15]);
    appendZeroEnded(folder, ".SWP");
    return folder;
}

// The name with its drive and full path (DOS's own canonical form): a
// command may change the current drive or directory, and the read-back
// must find the file that was written. "" when DOS cannot make it.
static Text absoluteName(const Text& name) {
    Text given(name);
    appendByte(given, 0);
    char canonical[128];
    Registers r = registersFor(0x6000);
    r.si = nearAddress(given.bytes);
    r.di = nearAddress(canonical);
    if (carrySet(callInterrupt(0x21, r))) return Text();
    return Text(canonical, zeroEndedLength(canonical));
}

// A name too long for the plan leaves its field empty: no file swap.
void prepareSwap() {
    Text name = absoluteName(swapFileName());
    if (name.length == 0 || !copyZeroEnded(swapPlan.swapFile, sizeof swapPlan.swapFile, name)) return;
    Registers r = registersFor(0x4100);
    r.dx = nearAddress(swapPlan.swapFile);
    callInterrupt(0x21, r);
}

static bool xmsPresent() {
    Registers r = callInterrupt(0x2F, registersFor(0x4300));
    if (lowByte(r.ax) != 0x80) return false;
    r = callInterrupt(0x2F, registersFor(0x4310));
    swapPlan.xmsEntry[0] = r.bx;
    swapPlan.xmsEntry[1] = r.es;
    return true;
}

// The expanded memory manager's device name in the segment of INT 67h.
static bool emsPresent() {
    loadFs(0);
    uint16_t segment = farWord(0x67 * 4 + 2);
    if (segment == 0) return false;
    loadFs(segment);
    if (!farTextAt(0x0A, "EMMXXXX0")) return false;
    return highByte(callInterrupt(0x67, registersFor(0x4000)).ax) == 0;
}

static uint16_t run(uint16_t method) {
    swapPlan.method = method;
    swapAndExecute();
    return swapPlan.outcome;
}

bool executeResident(const Text& interpreter, const uint8_t* tail, size_t tailBytes, bool swapOut) {
    if (!copyZeroEnded(swapPlan.interpreter, sizeof swapPlan.interpreter, interpreter)) return false;
    // The command tail goes where DOS put ours, in the program segment
    // prefix, which stays: nothing reads ours after start-up.
    for (size_t i = 0; i < tailBytes && i < sizeof pspCommandTail; ++i) pspCommandTail[i] = tail[i];
    uint16_t segment = programSegment();
    uint16_t block[7] = {0, nearAddress(pspCommandTail), segment, nearAddress(pspFirstFcb), segment,
                         nearAddress(pspSecondFcb), segment};
    for (int i = 0; i < 7; ++i) swapPlan.execBlock[i] = block[i];
    uint32_t previous = previousCriticalErrorVector();
    swapPlan.previousCritical[0] = static_cast<uint16_t>(previous);
    swapPlan.previousCritical[1] = static_cast<uint16_t>(previous >> 16);
    uint16_t residentEnd = nearAddress(__resident_end);
    swapPlan.swapFrom = residentEnd;
    swapPlan.swapBytes = static_cast<uint16_t>(programTop - residentEnd);
    swapPlan.fullParagraphs = static_cast<uint16_t>(programTop >> 4);
    swapPlan.keepParagraphs = static_cast<uint16_t>(residentEnd >> 4);
    uint16_t outcome = noSwapSpace;
    if (swapOut && xmsPresent()) outcome = run(xmsSwap);
    if (swapOut && outcome == noSwapSpace && emsPresent()) outcome = run(emsSwap);
    if (swapOut && outcome == noSwapSpace && swapPlan.swapFile[0] != 0) outcome = run(fileSwap);
    // Without swap space: the block shrunk to the memory in use (the heap
    // lies last), or left whole for the main screen's "cd".
    if (outcome == noSwapSpace) {
        swapPlan.keepParagraphs =
            swapOut ? static_cast<uint16_t>((gatherFreeRest() + 15) >> 4) : swapPlan.fullParagraphs;
        outcome = run(noSwap);
    }
    return outcome == commandRan;
}
