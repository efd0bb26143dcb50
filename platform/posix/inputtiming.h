// The decoder's rules of time: when bytes that could still grow are taken
// as they stand, how long the rest of a sequence cut short is passed over,
// and the double Escape inside GNU screen. A pure function of the bytes and
// the times they arrived at; the reader only supplies the clock.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "keydecoder.h"

// In milliseconds. A lone ESC is a key after a short pause; a sequence
// already begun gets longer, since a slow link can pause in the middle of
// one, and so does a lone ESC while an answer the launcher asked for may
// still come: it may be that answer's first byte.
enum { escapePause = 40, sequencePause = 400 };
// The rest of a sequence cut short is passed over for this long after the
// cut, however much is typed meanwhile: then keys act again.
enum { cutSequenceRest = 1500 };
// Inside GNU screen a lone ESC is held back until the next key; a double
// press arrives as two ESCs about 300 ms apart, and counts as one.
enum { doubleEscapeWindow = 600 };

// What the rules remember from one piece of input to the next, and what
// the reader tells them. Times are the reader's milliseconds.
struct InputTiming {
    SkipState skipping;    // the rest of a sequence cut short is being passed over
    int64_t cutAt;         // when the bytes of that sequence arrived
    int64_t lastEscapeKey;  // when the last Escape key arrived, while nothing else came; -1 for none
    int64_t replyDue;      // an answer the launcher asked for may come until then; 0 for none
    bool escapeHeldBack;   // the double Escape inside GNU screen is one press
};

void resetInputTiming(InputTiming& timing);

// The next piece of bytes[0..count), all of which had arrived at 'arrived',
// decided at 'now'. Bytes passed over, and a repeated Escape, come as
// rejected input of kind inputNone.
DecodedInput decodeArrivedInput(InputTiming& timing, const char* bytes, size_t count, int64_t arrived, int64_t now,
                                const KeySequence* table, size_t tableSize);

// When bytes[0..count), which decodeArrivedInput left waiting, will be
// decided however nothing more arrives; -1 when nothing waits.
int64_t inputDecidedAt(const InputTiming& timing, const char* bytes, size_t count, int64_t arrived);
