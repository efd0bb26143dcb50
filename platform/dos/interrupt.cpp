#include "interrupt.h"
#include "segments.h"

Registers registersFor(uint16_t ax) {
    Registers r = {};
    r.ax = ax;
    r.ds = r.es = programSegment();
    r.flags = carryFlag | interruptFlag;
    return r;
}

Registers callInterrupt(uint8_t vector, const Registers& in) {
    Registers out;
    interruptCall(vector, &in, &out);
    return out;
}
