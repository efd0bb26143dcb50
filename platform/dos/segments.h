// Addresses: the program's own segment and offsets in it, and memory
// outside it, reached through FS and GS loaded with an explicit segment
// before each use. Nothing else in the program touches FS and GS.
#pragma once
#include <stdint.h>

enum : uint16_t { textVideoSegment = 0xB800, graphicsVideoSegment = 0xA000, biosDataSegment = 0x0040 };

inline uint16_t programSegment() {
    uint16_t segment;
    asm volatile("movw %%cs, %0" : "=r"(segment));
    return segment;
}

// The offset of an object in the program's one segment, as DOS and BIOS
// calls take it.
inline uint16_t nearAddress(const void* at) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(at)); }

inline void loadFs(uint16_t segment) { asm volatile("movw %0, %%fs" : : "r"(segment) : "memory"); }
inline void loadGs(uint16_t segment) { asm volatile("movw %0, %%gs" : : "r"(segment) : "memory"); }

// Reads and writes through FS at an offset (g++ has no named address
// spaces, so the segment override is written out).
inline uint8_t farByte(uint16_t offset) {
    uint8_t value;
    asm volatile("movb %%fs:(%1), %0" : "=q"(value) : "r"(static_cast<uint32_t>(offset)) : "memory");
    return value;
}
inline uint16_t farWord(uint16_t offset) {
    uint16_t value;
    asm volatile("movw %%fs:(%1), %0" : "=r"(value) : "r"(static_cast<uint32_t>(offset)) : "memory");
    return value;
}
inline void putFarWord(uint16_t offset, uint16_t value) {
    asm volatile("movw %0, %%fs:(%1)" : : "r"(value), "r"(static_cast<uint32_t>(offset)) : "memory");
}
// Whether the bytes through FS from the offset on are those of the text.
inline bool farTextAt(uint16_t offset, const char* zeroEnded) {
    for (uint16_t i = 0; zeroEnded[i] != 0; ++i)
        if (farByte(static_cast<uint16_t>(offset + i)) != static_cast<uint8_t>(zeroEnded[i])) return false;
    return true;
}

// The program segment prefix fields the linker script places at their offsets.
extern "C" uint16_t pspMemoryTop, pspEnvironment;
extern "C" uint8_t pspFirstFcb[16], pspSecondFcb[16];
extern "C" uint8_t pspCommandTail[128];  // count, text, CR
