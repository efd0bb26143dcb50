// The program's own allocation over the libc's, so that it needs no C++
// runtime library, and running out of memory is a run-time error like any
// other instead of an exception nobody catches.
#include <stdlib.h>

#include <new>

#include "../runtimeerror.h"

namespace std {
const nothrow_t nothrow{};
}

static void* allocateOrFail(size_t size) {
    void* block = malloc(size > 0 ? size : 1);
    if (block == nullptr) runtimeError("out of memory");
    return block;
}

void* operator new(size_t size) { return allocateOrFail(size); }
void* operator new[](size_t size) { return allocateOrFail(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return malloc(size > 0 ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return malloc(size > 0 ? size : 1); }
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
void operator delete[](void* block, size_t) noexcept { free(block); }
