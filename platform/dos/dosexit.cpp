#include "dosexit.h"
#include "interrupt.h"

void writeDosString(const char* dollarEnded) {
    Registers r = registersFor(0x0900);
    r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(dollarEnded));
    callInterrupt(0x21, r);
}

[[noreturn]] void exitToDos(uint8_t status) {
    callInterrupt(0x21, registersFor(static_cast<uint16_t>(0x4C00 | status)));
    for (;;) {
    }
}
