// The memory functions the compiler calls for copies and clears. Written
// with the string instructions, so the compiler cannot turn their loops
// back into calls to themselves; ES = DS always holds.
#include <stddef.h>

extern "C" void* memcpy(void* to, const void* from, size_t count) {
    void* keep = to;
    asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
    return keep;
}

extern "C" void* memmove(void* to, const void* from, size_t count) {
    if (to <= from || static_cast<const char*>(from) + count <= to) return memcpy(to, from, count);
    void* keep = to;
    char* last = static_cast<char*>(to) + count - 1;
    const char* lastFrom = static_cast<const char*>(from) + count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(last), "+S"(lastFrom), "+c"(count) : : "memory");
    return keep;
}

extern "C" void* memset(void* to, int value, size_t count) {
    void* keep = to;
    asm volatile("rep stosb" : "+D"(to), "+c"(count) : "a"(value) : "memory");
    return keep;
}

extern "C" int memcmp(const void* a, const void* b, size_t count) {
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    for (size_t i = 0; i < count; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}
