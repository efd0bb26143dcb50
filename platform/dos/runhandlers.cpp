// The run's handlers, both in the resident part, which stays while the
// program is swapped out for a command.
//
// INT 24h: a drive not ready or a write-protected disk answers Fail, so the
// DOS call fails and the program goes to its error screen instead of DOS
// asking "Abort, Retry, Fail?" over the screen. A command gets the handler
// that was there before (the resident part sets it around EXEC).
//
// INT 23h: DOS raises it for Ctrl-C or Ctrl-Break in its own calls (in
// every call with BREAK ON, in the character calls always), also for a
// Ctrl-Break the BIOS noted (INT 1Bh) while no DOS call was running. While
// the launcher is the running program it does nothing, so a break cannot
// end it at the main screen, in a typed line or the screensaver, nor in the
// middle of a swap with memory held. Any other program, a command, gets the
// handler that was there before through it: the vector stays the
// launcher's around EXEC, since EXEC's own break check still runs as the
// launcher; DOS puts the vector back from the command's PSP when it ends.
// DOS writes ^C before it raises INT 23h, so the run also keeps DOS from
// finding a break: BREAK off (the run makes no character calls, the only
// ones DOS then checks in), and INT 1Bh, the BIOS's Ctrl-Break call, its
// own, so that no break is left pending for a later command either. A
// command gets both as they were (the resident part sets them around EXEC).
// A DOS can still note a break typed while the launcher runs and act on it
// at the next console write; before each EXEC and at the end one is made
// while the handler is the launcher's, so that none is left for a command
// or for the interpreter the launcher returns to.
#include "runhandlers.h"
#include "interrupt.h"
#include "segments.h"

// resident.S: they must stay while the program is swapped out.
extern "C" void answerFail();
extern "C" void answerBreak();
extern "C" void ignoreBreakKey();
extern "C" uint16_t previousBreak[2];     // offset, segment
extern "C" uint16_t previousBreakKey[2];  // offset, segment
extern "C" uint8_t userBreak;             // the BREAK setting, 1 for on

enum : uint8_t { breakKeyVector = 0x1B, breakVector = 0x23, criticalErrorVector = 0x24 };

static uint32_t previousCritical = 0;  // segment:offset
static bool installed = false;

static uint32_t currentVector(uint8_t vector) {
    Registers r = callInterrupt(0x21, registersFor(0x3500 | vector));
    return static_cast<uint32_t>(r.es) << 16 | r.bx;
}

static void setVector(uint8_t vector, uint32_t handler) {
    Registers r = registersFor(0x2500 | vector);
    r.ds = static_cast<uint16_t>(handler >> 16);
    r.dx = static_cast<uint16_t>(handler);
    callInterrupt(0x21, r);
}

static uint8_t breakSetting() { return lowByte(callInterrupt(0x21, registersFor(0x3300)).dx); }

static void setBreakSetting(uint8_t on) {
    Registers r = registersFor(0x3301);
    r.dx = on;
    callInterrupt(0x21, r);
}

static void keepVector(uint8_t vector, uint16_t* previous) {
    uint32_t handler = currentVector(vector);
    previous[0] = static_cast<uint16_t>(handler);
    previous[1] = static_cast<uint16_t>(handler >> 16);
}

static uint32_t keptVector(const uint16_t* previous) { return static_cast<uint32_t>(previous[1]) << 16 | previous[0]; }

static uint32_t ownHandler(void (*handler)()) {
    return static_cast<uint32_t>(programSegment()) << 16 | static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler));
}

// A break DOS noted but has not acted on is taken while the handler is
// still the launcher's (resident.S says why a console write): the
// interpreter the launcher returns to would otherwise find it. A backspace
// at the start of the line the exit screen leaves the cursor on moves
// nothing.
static void takePendingBreak() {
    Registers r = registersFor(0x0208);
    r.dx = 0x08;
    callInterrupt(0x21, r);
}

void installRunHandlers() {
    if (installed) return;
    keepVector(breakVector, previousBreak);
    setVector(breakVector, ownHandler(&answerBreak));
    keepVector(breakKeyVector, previousBreakKey);
    setVector(breakKeyVector, ownHandler(&ignoreBreakKey));
    userBreak = breakSetting();
    setBreakSetting(0);
    previousCritical = currentVector(criticalErrorVector);
    setVector(criticalErrorVector, ownHandler(&answerFail));
    installed = true;
}

uint32_t previousCriticalErrorVector() { return installed ? previousCritical : currentVector(criticalErrorVector); }

void restoreRunHandlers() {
    if (!installed) return;
    takePendingBreak();
    setVector(criticalErrorVector, previousCritical);
    setBreakSetting(userBreak);
    setVector(breakKeyVector, keptVector(previousBreakKey));
    setVector(breakVector, keptVector(previousBreak));
    installed = false;
}
