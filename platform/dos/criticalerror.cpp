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

static uint16_t previousOffset = 0, previousSegment = 0;
static bool installed = false;

static void setVector(uint16_t segment, uint16_t offset) {
    Registers r = registersFor(0x2500 | criticalErrorVector);
    r.ds = segment;
    r.dx = offset;
    callInterrupt(0x21, r);
}

void installCriticalErrorHandler() {
    if (installed) return;
    Registers r = callInterrupt(0x21, registersFor(0x3500 | criticalErrorVector));
    previousOffset = r.bx;
    previousSegment = r.es;
    setVector(programSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&answerFail)));
    installed = true;
}

uint32_t previousCriticalErrorVector() {
    if (installed) return static_cast<uint32_t>(previousSegment) << 16 | previousOffset;
    Registers r = callInterrupt(0x21, registersFor(0x3500 | criticalErrorVector));
    return static_cast<uint32_t>(r.es) << 16 | r.bx;
}

void restoreCriticalErrorHandler() {
    if (!installed) return;
    setVector(previousSegment, previousOffset);
    installed = false;
}
