// Terminal input bytes into keys and mouse reports: a pure decoder over a
// byte buffer, driven by tables of escape sequences.
#pragma once
#include <stddef.h>
#include <stdint.h>

// A key sequence and the key it stands for: the PC scan code after a zero
// byte when extended, else the one character code.
struct KeySequence {
    const char* bytes;  // zero-ended
    uint8_t code;
    bool extended;
};

enum DecodeOutcome { inputAccepted, inputRejected, inputNeedsMore };
// inputUnfinished: a rejected sequence with no final byte; its rest may still follow.
enum InputKind { inputNone, inputKey, inputMouse, inputUnfinished };
// No sequence of ours is longer: more bytes without a final one are not waited for.
enum { longestSequence = 64 };
enum MouseAction { mousePress, mouseRelease, mouseReleaseAll, mouseMotion, mouseWheel };

// Buttons in the driver's bits: 1 left, 2 right, 4 middle.
struct MouseReport {
    MouseAction action;
    int16_t button;
    int16_t column, row;  // counted from 1
};

struct DecodedInput {
    DecodeOutcome outcome;
    size_t length;  // bytes used up (accepted or rejected)
    InputKind kind;
    char key[4];
    size_t keyLength;
    MouseReport mouse;
};

// Decodes the input at the start of bytes[0..count). After a pause in the
// input (pauseSeen) what could still grow is taken as it stands: a lone ESC
// is the Escape key, a longer escape sequence cut short is dropped whole.
// Bytes 0x20-0x3F that follow an unfinished sequence, up to its final byte,
// belong to it: skipSequenceRest tells how many of them lead the bytes.
DecodedInput decodeInput(const char* bytes, size_t count, const KeySequence* table, size_t tableSize,
                         bool pauseSeen);

size_t skipSequenceRest(const char* bytes, size_t count, bool& finished);

// The common xterm, VT and Linux console forms of the extended keys.
extern const KeySequence builtInKeySequences[];
extern const size_t builtInKeySequenceCount;
