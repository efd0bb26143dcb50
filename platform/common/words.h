// Bytes tested a machine word at a time, the register's width on every
// target, for the loops that skip long runs of plain text.
#pragma once

typedef unsigned long Word;
static const Word everyByte = ~Word(0) / 0xFF;  // 0x01 in each byte

inline Word wordAt(const char* bytes) {
    Word word;
    __builtin_memcpy(&word, bytes, sizeof word);
    return word;
}

// True when some byte of the word is below the limit (at most 128): exact,
// since a borrow only starts at such a byte.
inline bool holdsByteBelow(Word word, unsigned limit) {
    return ((word - everyByte * limit) & ~word & everyByte * 0x80) != 0;
}

inline bool holdsNonAscii(Word word) { return (word & everyByte * 0x80) != 0; }
