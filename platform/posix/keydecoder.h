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
// inputSequence: a whole control sequence or string that is no key of ours
// (a terminal's reply among them), rejected with its length.
// inputUnfinished: a rejected sequence or string cut short; its rest may still follow.
enum InputKind { inputNone, inputKey, inputMouse, inputSequence, inputUnfinished };
// How the rest of a sequence cut short is passed over: a control sequence's
// up to its final byte, a string's up to ST (ESC \) or BEL, a string begun by
// an 8-bit introducer also up to the 8-bit ST.
enum SkipState { notSkipping, skippingControlSequence, skippingString, skippingC1String };
// No control sequence of ours is longer, and no string is kept whole beyond
// the other: more bytes without their end are not waited for.
enum { longestSequence = 64, longestString = 1024 };
// mouseWheel: the wheel, and the buttons beyond the third; both act on nothing.
enum MouseAction { mousePress, mouseRelease, mouseReleaseAll, mouseMotion, mouseWheel };

// Buttons in the driver's bits: 1 left, 2 right, 4 middle.
struct MouseReport {
    MouseAction action;
    int16_t button;
    int16_t column, row;  // counted from 1
};

// No control sequence of ours has more numbers, nor does one that fits
// longestSequence.
enum { mostSequenceNumbers = 32 };
// The parts of a whole control sequence: ESC [, a private marker, numbers
// separated by ';' and a final byte. The one reading of them, for the keys
// and mouse reports and for the terminal's answers alike.
struct ControlSequence {
    char marker;  // '<' to '?' before the numbers; 0 for none
    char final;   // 0 for a string
    bool plain;   // numbers and ';' alone: no sub-parameters, intermediates, nor more numbers than kept
    int numberCount;
    int numbers[mostSequenceNumbers];  // an empty one is 0; none above 99999
};

struct DecodedInput {
    DecodeOutcome outcome;
    size_t length;  // bytes used up (accepted or rejected)
    InputKind kind;
    char key[4];
    size_t keyLength;
    MouseReport mouse;
    ControlSequence sequence;  // of an inputSequence; its final byte is 0 for a string
    SkipState rest;  // of an inputUnfinished
    bool alt;        // a key from ESC and the key's byte: Alt with it, or an Escape glued to the next key
};

// Decodes the input at the start of bytes[0..count). Strings (ESC P, ESC ],
// ESC _, ESC ^, ESC X) run to ST or BEL, control sequences (ESC [) and
// escape sequences with intermediates to their final byte; none of them is
// ever a key unless it is one of the table's or the form of a key with
// modifiers. The 8-bit introducers (CSI, OSC, DCS, APC, PM, SOS, SS3), raw
// or in UTF-8, begin the same sequences as their 7-bit forms. After a pause in the input
// (pauseSeen) what could still grow is taken as it stands: a lone ESC is the
// Escape key, a longer escape sequence cut short is dropped whole.
DecodedInput decodeInput(const char* bytes, size_t count, const KeySequence* table, size_t tableSize,
                         bool pauseSeen);

// The bytes that lead bytes[0..count) and still belong to a sequence cut
// short; state becomes notSkipping once its end has been passed. A string's
// last ESC waits for the byte after it.
size_t skipSequenceRest(const char* bytes, size_t count, SkipState& state);

// The common xterm, VT and Linux console forms of the extended keys.
extern const KeySequence builtInKeySequences[];
extern const size_t builtInKeySequenceCount;
