#include "input.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "../common/mousedriver.h"
#include "../platform.h"
#include "clock.h"
#include "keydecoder.h"
#include "keysequences.h"

enum { escapePause = 40, keyQueueSize = 256, mouseQueueSize = 64 };

struct QueuedKey {
    char bytes[4];
    uint8_t length;
};

static char arrived[4096];
static size_t arrivedCount = 0;
static int64_t lastArrival = 0;

static QueuedKey keys[keyQueueSize];
static size_t keyHead = 0, keyCount = 0;
static MouseReport reports[mouseQueueSize];
static size_t reportCount = 0;
// A press stays in force until one status query has seen it, however soon
// its release arrives.
static bool pressUnseen = false;

static void queueKey(const DecodedInput& decoded) {
    QueuedKey& key = keys[(keyHead + keyCount) % keyQueueSize];
    memcpy(key.bytes, decoded.key, decoded.keyLength);
    key.length = static_cast<uint8_t>(decoded.keyLength);
    ++keyCount;
}

static int16_t within(int value, int low, int high) {
    return static_cast<int16_t>(value < low ? low : value > high ? high : value);
}

static void applyReport(const MouseReport& report) {
    int16_t column = within(report.column, 1, 80);
    int16_t row = within(report.row, 1, 25);
    mouseDriverMoveTo(static_cast<int16_t>(8 * (column - 1)), static_cast<int16_t>(8 * (row - 1)));
    int16_t buttons = mouseDriver.buttons;
    if (report.action == mousePress) buttons = static_cast<int16_t>(buttons | report.button);
    if (report.action == mouseRelease) buttons = static_cast<int16_t>(buttons & ~report.button);
    if (report.action == mouseReleaseAll) buttons = 0;
    if (report.action == mousePress && report.button != 0) pressUnseen = true;
    mouseDriverButtons(buttons);
}

static void applyReports() {
    size_t applied = 0;
    while (applied < reportCount && (!pressUnseen || reportCount - applied == mouseQueueSize))
        applyReport(reports[applied++]);
    memmove(reports, reports + applied, (reportCount - applied) * sizeof reports[0]);
    reportCount -= applied;
}

static void decodeArrived() {
    size_t at = 0;
    bool pauseSeen = monotonicMilliseconds() - lastArrival >= escapePause;
    while (at < arrivedCount && keyCount < keyQueueSize && reportCount < mouseQueueSize) {
        DecodedInput decoded = decodeInput(arrived + at, arrivedCount - at, keySequences, keySequenceCount, pauseSeen);
        if (decoded.outcome == inputNeedsMore) break;
        at += decoded.length;
        if (decoded.kind == inputKey) queueKey(decoded);
        if (decoded.kind == inputMouse) reports[reportCount++] = decoded.mouse;
    }
    memmove(arrived, arrived + at, arrivedCount - at);
    arrivedCount -= at;
}

void readTerminalInput() {
    while (arrivedCount < sizeof arrived) {
        ssize_t n = read(STDIN_FILENO, arrived + arrivedCount, sizeof arrived - arrivedCount);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        arrivedCount += static_cast<size_t>(n);
        lastArrival = monotonicMilliseconds();
    }
    decodeArrived();
    applyReports();
}

int64_t millisecondsToInputPause() {
    if (arrivedCount == 0) return -1;
    int64_t left = lastArrival + escapePause - monotonicMilliseconds();
    return left < 0 ? 0 : left;
}

void mouseStatusTaken() { pressUnseen = false; }

void releaseMouseButtons() {
    reportCount = 0;
    pressUnseen = false;
    mouseDriverButtons(0);
}

Text pollKey() {
    readTerminalInput();
    if (keyCount == 0) return Text();
    QueuedKey& key = keys[keyHead];
    Text text(key.bytes, key.length);
    keyHead = (keyHead + 1) % keyQueueSize;
    --keyCount;
    return text;
}
