#include "memory.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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
