/*
 * Puts the clock around decodeInput, which itself is only told whether a pause was seen.
 * decodeArrivedInput takes one piece off the front of the bytes, and the reader calls it again
 * behind that piece until more is needed. inputDecidedAt then tells when the waiting bytes get
 * decided; both rely on pauseFor, so their deadlines agree.
 */
#include "inputtiming.h"

#include <string.h>

enum { escape = 27 };

void resetInputTiming(InputTiming& timing) {
    memset(&timing, 0, sizeof timing);
    timing.skipping = notSkipping;
    timing.lastEscapeKey = -1;
}

// Reads bytes[0], so both callers rule out count 0 first. With replyDue at 1500, a lone ESC that
// arrived at 1000 waits 400 ms, one that arrived at 1500 only 40.
static int64_t pauseFor(const InputTiming& timing, const char* bytes, size_t count, int64_t arrived) {
    if (count == 1 && bytes[0] == escape) return arrived < timing.replyDue ? sequencePause : escapePause;
    return count > 1 || static_cast<uint8_t>(bytes[0]) >= 0x80 ? sequencePause : escapePause;
}

static DecodedInput nothingFrom(size_t length) {
    DecodedInput decoded;
    memset(&decoded, 0, sizeof decoded);
    decoded.outcome = length > 0 ? inputRejected : inputNeedsMore;
    decoded.length = length;
    decoded.kind = inputNone;
    return decoded;
}

// The second Escape of a double press inside GNU screen is the same press.
static bool repeatedEscape(InputTiming& timing, const DecodedInput& decoded, int64_t arrived) {
    bool escapeKey = decoded.keyLength == 1 && decoded.key[0] == escape;
    bool repeated = timing.escapeHeldBack && escapeKey && timing.lastEscapeKey >= 0 &&
                    arrived - timing.lastEscapeKey <= doubleEscapeWindow;
    // A swallowed repeat clears the time as well: ESCs at 0, 300 and 500 give a press, nothing,
    // and a new press.
    timing.lastEscapeKey = escapeKey && !repeated ? arrived : -1;
    return repeated;
}

DecodedInput decodeArrivedInput(InputTiming& timing, const char* bytes, size_t count, int64_t arrived, int64_t now,
                                const KeySequence* table, size_t tableSize) {
    if (count == 0) return nothingFrom(0);
    // Arrival counts here, not now: after a cut at 1000, bytes that arrived at 2500 are input
    // again.
    if (timing.skipping != notSkipping && arrived - timing.cutAt >= cutSequenceRest) timing.skipping = notSkipping;
    if (timing.skipping != notSkipping) {
        size_t skipped = skipSequenceRest(bytes, count, timing.skipping);
        if (skipped > 0) return nothingFrom(skipped);
        // Stuck on an ESC that may begin a string's ST: the next byte, or the end of the time, tells.
        if (timing.skipping != notSkipping && now - timing.cutAt < cutSequenceRest) return nothingFrom(0);
        timing.skipping = notSkipping;
    }
    bool pauseSeen = now - arrived >= pauseFor(timing, bytes, count, arrived);
    DecodedInput decoded = decodeInput(bytes, count, table, tableSize, pauseSeen);
    // GNU screen sends an Escape it held back together with the next key.
    if (decoded.alt && timing.escapeHeldBack) decoded = decodeInput(bytes, 1, table, tableSize, true);
    if (decoded.kind == inputUnfinished) {
        timing.skipping = decoded.rest;
        timing.cutAt = arrived;
    }
    if (decoded.kind == inputKey && repeatedEscape(timing, decoded, arrived)) return nothingFrom(decoded.length);
    return decoded;
}

int64_t inputDecidedAt(const InputTiming& timing, const char* bytes, size_t count, int64_t arrived) {
    if (count == 0) return -1;
    // The moment at which decodeArrivedInput stops waiting on a trailing ESC.
    if (timing.skipping != notSkipping) return timing.cutAt + cutSequenceRest;
    return arrived + pauseFor(timing, bytes, count, arrived);
}
