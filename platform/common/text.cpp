#include "text.h"
#include "../runtimeerror.h"
#include <new>

static char* allocateBytes(size_t count) {
    char* block = new (std::nothrow) char[count];
    if (block == nullptr) runtimeError("out of memory");
    return block;
}

// The compiler's own copy: the libc's on POSIX, the program's own on DOS.
// An empty text has no bytes at all, which memcpy may not be given.
static void copyBytes(char* to, const char* from, size_t count) {
    if (count > 0) __builtin_memcpy(to, from, count);
}

size_t zeroEndedLength(const char* zeroEnded) {
    size_t n = 0;
    while (zeroEnded[n] != 0) ++n;
    return n;
}

void reserveText(Text& text, size_t wanted) {
    if (wanted <= text.capacity) return;
    size_t grown = text.capacity < 16 ? 16 : text.capacity;
    while (grown < wanted) grown *= 2;
    char* block = allocateBytes(grown);
    copyBytes(block, text.bytes, text.length);
    delete[] text.bytes;
    text.bytes = block;
    text.capacity = grown;
}

Text::Text() : bytes(nullptr), length(0), capacity(0) {}

Text::Text(const char* zeroEnded) : Text() { appendZeroEnded(*this, zeroEnded); }

Text::Text(const char* data, size_t count) : Text() { appendBytes(*this, data, count); }

Text::Text(const Text& other) : Text() { appendBytes(*this, other.bytes, other.length); }

Text::Text(Text&& other) : bytes(other.bytes), length(other.length), capacity(other.capacity) {
    other.bytes = nullptr;
    other.length = 0;
    other.capacity = 0;
}

Text::~Text() { delete[] bytes; }

Text& Text::operator=(const Text& other) {
    if (this == &other) return *this;
    length = 0;
    appendBytes(*this, other.bytes, other.length);
    return *this;
}

Text& Text::operator=(Text&& other) {
    if (this == &other) return *this;
    delete[] bytes;
    bytes = other.bytes;
    length = other.length;
    capacity = other.capacity;
    other.bytes = nullptr;
    other.length = 0;
    other.capacity = 0;
    return *this;
}

void appendBytes(Text& text, const char* data, size_t count) {
    if (count == 0) return;
    reserveText(text, text.length + count);
    copyBytes(text.bytes + text.length, data, count);
    text.length += count;
}

void appendText(Text& text, const Text& tail) {
    if (&text == &tail) {
        Text copy(tail);
        appendBytes(text, copy.bytes, copy.length);
        return;
    }
    appendBytes(text, tail.bytes, tail.length);
}

void appendByte(Text& text, char byte) { appendBytes(text, &byte, 1); }

void appendZeroEnded(Text& text, const char* zeroEnded) {
    appendBytes(text, zeroEnded, zeroEndedLength(zeroEnded));
}

void clearText(Text& text) { text.length = 0; }

Text joinTexts(const Text& a, const Text& b) {
    Text joined(a);
    appendText(joined, b);
    return joined;
}

Text joinTexts(const Text& a, const Text& b, const Text& c) {
    Text joined(a);
    appendText(joined, b);
    appendText(joined, c);
    return joined;
}

Text repeatedByte(char byte, size_t count) {
    Text repeated;
    reserveText(repeated, count);
    for (size_t i = 0; i < count; ++i) repeated.bytes[i] = byte;
    repeated.length = count;
    return repeated;
}

bool sameText(const Text& a, const Text& b) {
    if (a.length != b.length) return false;
    for (size_t i = 0; i < a.length; ++i)
        if (a.bytes[i] != b.bytes[i]) return false;
    return true;
}

bool sameText(const Text& a, const char* zeroEnded) {
    size_t n = zeroEndedLength(zeroEnded);
    if (a.length != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (a.bytes[i] != zeroEnded[i]) return false;
    return true;
}
