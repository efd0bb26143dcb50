// The one gate through which every BIOS and DOS service is called.
#pragma once
#include <stdint.h>

// The registers an interrupt takes and gives back, in the order the gate
// lays them on the stack.
struct Registers {
    uint16_t di, si, bp, unusedSp, bx, dx, cx, ax;
    uint16_t es, ds;
    uint16_t flags;
};

enum : uint16_t { carryFlag = 0x0001, zeroFlag = 0x0040, interruptFlag = 0x0200 };

extern "C" void interruptCall(uint8_t vector, const Registers* in, Registers* out);

// Segment registers as the program keeps them, the carry flag preset so that
// a service that does not know the function reports failure, and interrupts
// left enabled.
Registers registersFor(uint16_t ax);

// One call with the record in and out the same; the result is the record.
Registers callInterrupt(uint8_t vector, const Registers& in);

inline uint8_t lowByte(uint16_t word) { return static_cast<uint8_t>(word); }
inline uint8_t highByte(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
inline uint16_t bytePair(uint8_t high, uint8_t low) { return static_cast<uint16_t>(high << 8 | low); }
inline bool carrySet(const Registers& r) { return (r.flags & carryFlag) != 0; }
