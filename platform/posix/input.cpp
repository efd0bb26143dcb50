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
#include "inputtiming.h"
#include "keydecoder.h"
#include "keysequences.h"
#include "graphicsanswers.h"
#include "screen.h"

enum { keyQueueSize = 256, mouseQueueSize = 64 };
// How long an answer the launcher asked for may take at most.
enum { answerWindow = 1000 };

struct QueuedKey {
    char bytes[4];
    uint8_t length;
};

static char arrived[4096];
static size_t arrivedCount = 0;
static int64_t lastArrival = 0;
static InputTiming timing = {notSkipping, 0, -1, 0, false};
// Before a hand-over: mouse reports on their way are dropped until the
// terminal answers the cursor position query sent after reporting went off.
static bool droppingReports = false;
// Cursor position queries the terminal has not answered yet; one that went
// unanswered for the whole wait makes the terminal one not asked again.
static int cursorQueriesUnanswered = 0;
static bool cursorQueryLeftUnanswered = false;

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

// A report's terminal row as a cell row (a 24-row terminal may show rows 2
// to 25). Outside the cells a report moves nothing and presses nothing, so
// that a click beside the screen never acts at its edge; a release there
// still lets go.
static void applyReport(const MouseReport& report) {
    int row = report.row + firstRowShown() - 1;
    bool onScreen = report.column >= 1 && report.column <= screenColumns && row >= 1 && row <= screenRows;
    if (!onScreen && report.action != mouseRelease && report.action != mouseReleaseAll) return;
    if (onScreen)
        mouseDriverMoveTo(static_cast<int16_t>(8 * (report.column - 1)), static_cast<int16_t>(8 * (row - 1)));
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

static void takeDecoded(const DecodedInput& decoded, const char* bytes) {
    if (decoded.kind == inputKey) queueKey(decoded);
    if (decoded.kind == inputMouse && !droppingReports) reports[reportCount++] = decoded.mouse;
    if (decoded.kind != inputSequence) return;
    if (probeAnswersAwaited()) takeProbeAnswer(decoded, bytes);
    if (graphicsAnswers.tmuxVersion) terminal.escapeHeldBack = false;  // $TERM named screen, yet tmux answered
    if (decoded.sequence.final == 'R' && decoded.sequence.marker == 0 && cursorQueriesUnanswered > 0)
        --cursorQueriesUnanswered;
    if (cursorQueriesUnanswered == 0 && !probeAnswersAwaited()) timing.replyDue = 0;
}

void answerAsked() { timing.replyDue = monotonicMilliseconds() + answerWindow; }

static void decodeArrived() {
    size_t at = 0;
    int64_t now = monotonicMilliseconds();
    timing.escapeHeldBack = terminal.escapeHeldBack;
    while (at < arrivedCount && keyCount < keyQueueSize && reportCount < mouseQueueSize) {
        DecodedInput decoded = decodeArrivedInput(timing, arrived + at, arrivedCount - at, lastArrival, now,
                                                  keySequences, keySequenceCount);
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
        lastArrival = monotonicMilliseconds();
    }
    decodeArrived();
    reportCount += readGpmReports(reports + reportCount, mouseQueueSize - reportCount);
    if (sizeNoticeShown()) {
        releaseMouseButtons();  // nothing under the notice can be clicked
        return;
    }
    applyReports();
}

int64_t millisecondsToInputPause() {
    int64_t decided = inputDecidedAt(timing, arrived, arrivedCount, lastArrival);
    if (decided < 0) return -1;
    int64_t left = decided - monotonicMilliseconds();
    return left < 0 ? 0 : left;
}

bool inputWaiting() { return keyCount > 0 || reportCount > 0; }

bool cursorQueryAnswers() { return !cursorQueryLeftUnanswered; }

void dropMouseReportsUntilCursorReport(int milliseconds) {
    int64_t until = monotonicMilliseconds() + milliseconds;
    droppingReports = true;
    reportCount = 0;
    if (milliseconds > 0) {
        ++cursorQueriesUnanswered;
        answerAsked();
    }
    for (;;) {
        readTerminalInput();
        int64_t left = until - monotonicMilliseconds();
        if (cursorQueriesUnanswered == 0 || left <= 0) break;
        struct pollfd input = {STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, static_cast<int>(left)) < 0 && errno != EINTR) break;
        if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) break;
    }
    if (cursorQueriesUnanswered > 0) cursorQueryLeftUnanswered = true;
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

// A key waits while a press no status query has seen is in force: each
// pass looks at the mouse before it takes a key, and a key taken first would
// start its command, whose hand-over lets the unseen click go.
Text takeQueuedKey() {
    if (keyCount == 0 || (pressUnseen && mousePointerShown())) return Text();
    QueuedKey& key = keys[keyHead];
    Text text(key.bytes, key.length);
    keyHead = (keyHead + 1) % keyQueueSize;
    --keyCount;
    return text;
}
