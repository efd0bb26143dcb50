#include "clock.h"

#include <time.h>

#include "../platform.h"

int64_t monotonicMilliseconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int64_t monotonicMicroseconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

int millisecondsToNextSecond() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int>((999999999 - now.tv_nsec) / 1000000) + 1;
}

static Text localTime(const char* format) {
    struct timespec precise;  // time() may lag the clock the poll loop waits by
    clock_gettime(CLOCK_REALTIME, &precise);
    time_t now = precise.tv_sec;
    struct tm local;
    char text[16];
    if (localtime_r(&now, &local) == nullptr || strftime(text, sizeof text, format, &local) == 0) runtimeError("cannot read the clock");
    return Text(text);
}

Text timeText() { return localTime("%H:%M:%S"); }

Text dateText() { return localTime("%m-%d-%Y"); }
