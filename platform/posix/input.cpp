#include "input.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

#include "../memory/mousedriver.h"
#include "../platform.h"
#include "capabilities.h"
#include "clock.h"
#include "gpm.h"
#include "keydecoder.h"
#include "keysequences.h"
#include "graphicsanswers.h"

// A lone ESC is a key after a short pause; a sequence already begun gets
// longer, since a slow link can pause in the middle of one.
enum { escapePause = 40, sequencePause = 400, forgetCutSequence = 1500, keyQueueSize = 256, mouseQueueSize = 64 };
// Inside GNU screen a lone ESC is held back until the next key; a double
// press arrives as two ESCs about 300 ms apart, and counts as one.
enum { doubleEscapeWindow = 600 };

static int64_t pauseFor(size_t pending) { return pending > 1 ? sequencePause : escapePause; }

struct QueuedKey {
    char bytes[4];
    uint8_t length;
};

static char arrived[4096];
static size_t arrivedCount = 0;
static int64_t lastArrival = 0;
// The rest of a sequence that was dropped unfinished may still arrive, and
// is no keys either; a long silence ends the wait for it.
static SkipState skipping = notSkipping;
// Before a hand-over: mouse reports on their way are dropped until the
// terminal answers the cursor position query sent after reporting went off.
static bool droppingReports = false;
static bool cursorReportSeen = false;
static int64_t lastEscapeKey = -1;  // arrival of the last Escape key, while nothing else came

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

// While the pointer is shown the main screen polls the mouse, and a press
// stays in force until a status query has seen it, as a hand's click lasts
// longer than a pass. While it is hidden nobody asks: reports take effect
// as they come, so a click made meanwhile leaves the button up.
static void applyReports() {
    bool polled = mousePointerShown();
    size_t applied = 0;
    while (applied < reportCount && (!polled || !pressUnseen || reportCount - applied == mouseQueueSize))
        applyReport(reports[applied++]);
    if (!polled) pressUnseen = false;
    memmove(reports, reports + applied, (reportCount - applied) * sizeof reports[0]);
    reportCount -= applied;
}

// The second Escape of a double press inside GNU screen is the same press.
static bool repeatedEscape(const DecodedInput& decoded) {
    bool escape = decoded.keyLength == 1 && decoded.key[0] == 27;
    bool repeated = escape && lastEscapeKey >= 0 && lastArrival - lastEscapeKey <= doubleEscapeWindow;
    lastEscapeKey = escape && !repeated ? lastArrival : -1;
    return repeated && terminal.escapeHeldBack;
}

static void takeDecoded(const DecodedInput& decoded, const char* bytes) {
    if (decoded.kind == inputUnfinished) skipping = decoded.rest;
    if (decoded.kind == inputKey && !repeatedEscape(decoded)) queueKey(decoded);
    if (decoded.kind == inputMouse && !droppingReports) reports[reportCount++] = decoded.mouse;
    if (decoded.kind != inputSequence) return;
    if (probeAnswersAwaited()) takeProbeAnswer(decoded, bytes);
    if (decoded.sequence.final == 'R' && decoded.sequence.marker == 0) cursorReportSeen = true;
}

static void decodeArrived() {
    size_t at = 0;
    int64_t quiet = monotonicMilliseconds() - lastArrival;
    if (quiet >= forgetCutSequence) skipping = notSkipping;
    while (at < arrivedCount && keyCount < keyQueueSize && reportCount < mouseQueueSize) {
        if (skipping != notSkipping) {
            size_t skipped = skipSequenceRest(arrived + at, arrivedCount - at, skipping);
            if (skipped == 0 && skipping != notSkipping) break;
            at += skipped;
            continue;
        }
        bool pauseSeen = quiet >= pauseFor(arrivedCount - at);
        DecodedInput decoded = decodeInput(arrived + at, arrivedCount - at, keySequences, keySequenceCount, pauseSeen);
        if (decoded.outcome == inputNeedsMore) break;
        takeDecoded(decoded, arrived + at);
        at += decoded.length;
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
        int64_t now = monotonicMilliseconds();
        if (now - lastArrival >= forgetCutSequence) skipping = notSkipping;
        lastArrival = now;
    }
    decodeArrived();
    reportCount += readGpmReports(reports + reportCount, mouseQueueSize - reportCount);
    applyReports();
}

int64_t millisecondsToInputPause() {
    if (arrivedCount == 0) return -1;
    int64_t wait = skipping != notSkipping ? static_cast<int64_t>(forgetCutSequence) : pauseFor(arrivedCount);
    int64_t left = lastArrival + wait - monotonicMilliseconds();
    return left < 0 ? 0 : left;
}

bool inputWaiting() { return keyCount > 0 || reportCount > 0; }

void dropMouseReportsUntilCursorReport(int milliseconds) {
    int64_t until = monotonicMilliseconds() + milliseconds;
    droppingReports = true;
    cursorReportSeen = false;
    reportCount = 0;
    for (;;) {
        readTerminalInput();
        int64_t left = until - monotonicMilliseconds();
        if (cursorReportSeen || left <= 0) break;
        struct pollfd input = {STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, static_cast<int>(left)) < 0 && errno != EINTR) break;
        if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) break;
    }
    droppingReports = false;
    reportCount = 0;
    pressUnseen = false;
}

void mouseStatusTaken() { pressUnseen = false; }

void releaseMouseButtons() {
    reportCount = 0;
    pressUnseen = false;
    mouseDriverButtons(0);
}

bool keyQueued() { return keyCount > 0; }

Text takeQueuedKey() {
    if (keyCount == 0) return Text();
    QueuedKey& key = keys[keyHead];
    Text text(key.bytes, key.length);
    keyHead = (keyHead + 1) % keyQueueSize;
    --keyCount;
    return text;
}
