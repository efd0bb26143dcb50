// The critical error handler of the run: a drive not ready or a
// write-protected disk answers Fail, so the DOS call fails and the program
// goes to its error screen instead of DOS asking "Abort, Retry, Fail?" over
// the screen. A command gets the handler that was there before, and so
// does DOS after the program's end.
#include "criticalerror.h"
#include "interrupt.h"
#include "segments.h"

extern "C" void answerFail();  // resident.S: it must stay while the program is swapped out

enum : uint8_t { criticalErrorVector = 0x24 };

static uint32_t previous = 0;  // segment:offset
static bool installed = false;

static uint32_t currentVector() {
    Registers r = callInterrupt(0x21, registersFor(0x3500 | criticalErrorVector));
    return static_cast<uint32_t>(r.es) << 16 | r.bx;
}

static void setVector(uint32_t vector) {
    Registers r = registersFor(0x2500 | criticalErrorVector);
    r.ds = static_cast<uint16_t>(vector >> 16);
    r.dx = static_cast<uint16_t>(vector);
    callInterrupt(0x21, r);
}

void installCriticalErrorHandler() {
    if (installed) return;
    previous = currentVector();
    uint16_t handler = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&answerFail));
    setVector(static_cast<uint32_t>(programSegment()) << 16 | handler);
    installed = true;
}

uint32_t previousCriticalErrorVector() { return installed ? previous : currentVector(); }

void restoreCriticalErrorHandler() {
    if (!installed) return;
    setVector(previous);
    installed = false;
}
