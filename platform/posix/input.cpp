#include "input.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "../common/mousedriver.h"
#include "../platform.h"
#include "clock.h"
#include "gpm.h"
#include "graphicsmode.h"
#include "keydecoder.h"
#include "keysequences.h"
#include "probe.h"

// A lone ESC is a key after a short pause; a sequence already begun gets
// longer, since a slow link can pause in the middle of one.
enum { escapePause = 40, sequencePause = 400, forgetCutSequence = 1500, keyQueueSize = 256, mouseQueueSize = 64 };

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
static bool skippingSequence = false;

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
    int64_t quiet = monotonicMilliseconds() - lastArrival;
    while (at < arrivedCount && keyCount < keyQueueSize && reportCount < mouseQueueSize) {
        if (skippingSequence) {
            bool finished;
            at += skipSequenceRest(arrived + at, arrivedCount - at, finished);
            skippingSequence = !finished;
            continue;
        }
        bool pauseSeen = quiet >= pauseFor(arrivedCount - at);
        if (probeAnswersAwaited()) {
            ReplyScan answer = takeProbeAnswer(arrived + at, arrivedCount - at);
            if (answer.status == replyAccepted) {
                at += answer.length;
                continue;
            }
            if (answer.status == replyIncomplete && !pauseSeen) break;
        }
        DecodedInput decoded = decodeInput(arrived + at, arrivedCount - at, keySequences, keySequenceCount, pauseSeen);
        if (decoded.outcome == inputNeedsMore) break;
        at += decoded.length;
        skippingSequence = decoded.kind == inputUnfinished;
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
        int64_t now = monotonicMilliseconds();
        if (now - lastArrival >= forgetCutSequence) skippingSequence = false;
        lastArrival = now;
    }
    decodeArrived();
    reportCount += readGpmReports(reports + reportCount, mouseQueueSize - reportCount);
    applyReports();
}

int64_t millisecondsToInputPause() {
    if (arrivedCount == 0) return -1;
    int64_t left = lastArrival + pauseFor(arrivedCount) - monotonicMilliseconds();
    return left < 0 ? 0 : left;
}

void mouseStatusTaken() { pressUnseen = false; }

void releaseMouseButtons() {
    reportCount = 0;
    pressUnseen = false;
    mouseDriverButtons(0);
}

Text pollKey() {
    if (screenMode() != graphicsMode) {
        readTerminalInput();
    } else if (keyCount == 0 && graphicsTurnDue()) {
        readTerminalInput();
        if (keyCount == 0) presentGraphics();  // a key ends the drawing: no frame for it
    }
    if (keyCount == 0) return Text();
    QueuedKey& key = keys[keyHead];
    Text text(key.bytes, key.length);
    keyHead = (keyHead + 1) % keyQueueSize;
    --keyCount;
    return text;
}
