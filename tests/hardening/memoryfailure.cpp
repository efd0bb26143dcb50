// Preloaded into the launcher (LD_PRELOAD): every allocation of more than
// ORVIK_FAIL_ALLOCATIONS_OVER bytes fails, as when the memory left runs out
// at a large text; smaller ones are glibc's own.
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>

extern "C" void* __libc_malloc(size_t size);

static size_t largestAllowed() {
    static size_t largest = 0;
    if (largest == 0) {
        const char* setting = getenv("ORVIK_FAIL_ALLOCATIONS_OVER");
        largest = setting ? strtoul(setting, nullptr, 10) : 0;
        if (largest == 0) largest = static_cast<size_t>(-1);
    }
    return largest;
}

extern "C" void* malloc(size_t size) {
    if (size > largestAllowed()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}
