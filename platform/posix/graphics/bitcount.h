// The bits set in a word, counted in it: the first x86-64 processors have
// no instruction for it, and the compiler's builtin would be a library call.
#pragma once
#include <stdint.h>

inline int bitsSet(uint64_t word) {
    word -= word >> 1 & 0x5555555555555555ull;
    word = (word & 0x3333333333333333ull) + (word >> 2 & 0x3333333333333333ull);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>(word * 0x0101010101010101ull >> 56);
}
