// Byte strings of any length: the one text type of every target.
// Allocation failure is a run-time error, so callers never check.
#pragma once
#include <stddef.h>
#include <stdint.h>

struct Text {
    char* bytes;
    size_t length;
    size_t capacity;

    Text();
    Text(const char* zeroEnded);
    Text(const char* data, size_t count);
    Text(const Text& other);
    Text(Text&& other);
    ~Text();
    Text& operator=(const Text& other);
    Text& operator=(Text&& other);
};

// Room for that many bytes in all, so that appends up to it allocate nothing.
void reserveText(Text& text, size_t capacity);
void appendBytes(Text& text, const char* data, size_t count);
void appendText(Text& text, const Text& tail);
void appendByte(Text& text, char byte);
void appendZeroEnded(Text& text, const char* zeroEnded);
void clearText(Text& text);
Text joinTexts(const Text& a, const Text& b);
Text joinTexts(const Text& a, const Text& b, const Text& c);
Text repeatedByte(char byte, size_t count);
bool sameText(const Text& a, const Text& b);
bool sameText(const Text& a, const char* zeroEnded);
size_t zeroEndedLength(const char* zeroEnded);
