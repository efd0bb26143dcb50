#include "memory.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ORVIK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVIK_UNDER_ASAN 1
#endif
#endif

static long statusField(const char* name) {
    FILE* status = fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    long value = -1;
    size_t length = strlen(name);
    while (fgets(line, sizeof line, status))
        if (strncmp(line, name, length) == 0 && line[length] == ':') value = atol(line + length + 1);
    fclose(status);
    return value;
}

void resetPeakMemory() {
    FILE* refs = fopen("/proc/self/clear_refs", "w");
    if (refs == nullptr) return;
    fputs("5", refs);
    fclose(refs);
}

long peakMemoryKiB() { return statusField("VmHWM"); }
long currentMemoryKiB() { return statusField("VmRSS"); }

bool underAddressSanitizer() {
#ifdef ORVIK_UNDER_ASAN
    return true;
#else
    return false;
#endif
}

static size_t largestText = 0;

void failTextAllocationsOver(size_t bytes) { largestText = bytes; }

// The form of new the texts allocate with (nothing else in the tests uses
// it), replaced so that a test can make it fail; the memory comes from the
// ordinary new[], so that delete[] matches it.
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    if (largestText != 0 && size > largestText) return nullptr;
    try {
        return ::operator new[](size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool peakMemoryMeasurable() {
#ifdef ORVIK_UNDER_ASAN
    return false;
#else
    void* block = malloc(32 << 20);
    memset(block, 1, 32 << 20);
    free(block);
    resetPeakMemory();
    return peakMemoryKiB() >= 0 && peakMemoryKiB() < currentMemoryKiB() + (16 << 10);
#endif
}
