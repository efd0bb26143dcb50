// The input decoder: key sequences, UTF-8 characters and mouse reports,
// and what it does with bytes that could still grow.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>
#include <vector>
#include <term.h>

#include "platform/posix/inputtiming.h"
#include "platform/posix/keydecoder.h"
#include "platform/posix/keysequences.h"
#include "e2e/shownbytes.h"

static DecodedInput decode(const std::string& bytes, bool pauseSeen = false) {
    return decodeInput(bytes.data(), bytes.size(), builtInKeySequences, builtInKeySequenceCount, pauseSeen);
}

static std::string keyOf(const DecodedInput& decoded) { return std::string(decoded.key, decoded.keyLength); }

static std::string extended(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

struct KeyCase {
    std::string bytes;
    std::string key;
    size_t length;  // bytes used for it
};

TEST(KeyDecoder, KeysAndTheBytesTheyUse) {
    const KeyCase cases[] = {
        {"a", "a", 1},
        {"ab", "a", 1},
        {"\r", "\r", 1},
        {"\x7f", "\b", 1},
        {"\b", "\b", 1},
        {"\x03", "\x03", 1},
        {"\x1b[A", extended(72), 3},
        {"\x1bOA", extended(72), 3},
        {"\x1b[B", extended(80), 3},
        {"\x1b[D", extended(75), 3},
        {"\x1b[C", extended(77), 3},
        {"\x1b[H", extended(71), 3},
        {"\x1b[1~", extended(71), 4},
        {"\x1b[F", extended(79), 3},
        {"\x1b[4~", extended(79), 4},
        {"\x1b[5~", extended(73), 4},
        {"\x1b[6~", extended(81), 4},
        {"\x1b[2~", extended(82), 4},
        {"\x1b[3~", extended(83), 4},
        {"\x1bOP", extended(59), 3},
        {"\x1bOS", extended(62), 3},
        {"\x1b[15~", extended(63), 5},
        {"\x1b[17~", extended(64), 5},
        {"\x1b[21~", extended(68), 5},
        {"\x1b[[A", extended(59), 4},  // Linux console F1
        {"\x1b[[E", extended(63), 4},
        {"\x1bOM", "\r", 3},
        {"\x1b[23~", extended(133), 5},  // F11
        {"\x1b[24~", extended(134), 5},  // F12
        {"\x1b[A\x1b[B", extended(72), 3},
        // The keypad in application mode
        {"\x1bOp", "0", 3},
        {"\x1bOy", "9", 3},
        {"\x1bOn", ".", 3},
        {"\x1bOk", "+", 3},
        {"\x1bOm", "-", 3},
        {"\x1bOj", "*", 3},
        {"\x1bOo", "/", 3},
        {"\x1b[E", extended(76), 3},  // its centre without Num Lock
        // xterm's keys with modifiers: Shift, Alt, Ctrl, Meta, and two at once
        {"\x1b[1;2A", extended(72), 6},
        {"\x1b[1;5A", extended(141), 6},
        {"\x1b[1;3D", extended(155), 6},
        {"\x1b[1;9C", extended(157), 6},  // Meta as Alt
        {"\x1b[1;6B", extended(145), 6},  // Ctrl+Shift as Ctrl
        {"\x1b[1;5H", extended(119), 6},
        {"\x1b[1;2P", extended(84), 6},   // Shift+F1
        {"\x1b[1;5S", extended(97), 6},   // Ctrl+F4
        {"\x1b[15;2~", extended(88), 7},  // Shift+F5
        {"\x1b[21;3~", extended(113), 7},  // Alt+F10
        {"\x1b[23;2~", extended(135), 7},  // Shift+F11
        {"\x1b[24;5~", extended(138), 7},  // Ctrl+F12
        {"\x1b[5;5~", extended(132), 6},   // Ctrl+PgUp
        {"\x1b[3;3~", extended(163), 6},   // Alt+Del
        {"\x1b[2;2~", extended(82), 6},    // Shift+Ins: Ins, as the PC has no code of its own
        {"\x1b[25~", extended(86), 5},     // the Linux console's Shift+F3 ...
        {"\x1b[34~", extended(93), 5},     // ... and Shift+F10
        {"\x1b[1;65A", extended(72), 7},   // Caps Lock changes no key
        // A character's code, and modifyOtherKeys
        {"\x1b[27u", "\x1b", 5},
        {"\x1b[49u", "1", 5},
        {"\x1b[13u", "\r", 5},
        {"\x1b[127u", "\b", 6},
        {"\x1b[113;1u", "q", 8},
        {"\x1b[99;2u", "C", 7},
        {"\x1b[117;5u", "\x15", 8},  // Ctrl+U
        {"\x1b[120;3u", extended(45), 8},  // Alt+X
        {"\x1b[49;3u", extended(120), 7},  // Alt+1
        {"\x1b[9;2u", extended(15), 6},  // Shift+Tab
        {"\x1b[233u", "\xC3\xA9", 6},
        {"\x1b[57400u", "1", 8},  // the keypad's 1 reported apart
        {"\x1b[57414u", "\r", 8},
        {"\x1b[27;2;64~", "@", 10},
        {"\x1b[27;5;97~", "\x01", 10},
        {"\x1b[27;6;64~", extended(3), 10},  // Ctrl+@
        // The 8-bit introducers, raw and in UTF-8
        {"\x9b" "A", extended(72), 2},
        {"\xc2\x9b" "B", extended(80), 3},
        {"\x8f" "P", extended(59), 2},
        {"\xc2\x8f" "q", "1", 3},
        {"\x9b" "1;5C", extended(116), 5},
        // Alt with a key: ESC and the key's byte, the PC's code with Alt, never an Escape
        {"\x1bx", extended(45), 2},
        {"\x1bQ", extended(16), 2},    // Alt+Shift+Q as Alt+Q
        {"\x1b" "1", extended(120), 2},
        {"\x1b?", extended(53), 2},    // Alt+Shift+/
        {"\x1b\r", extended(28), 2},   // Alt+Enter
        {"\x1b\x7f", extended(14), 2}, // Alt+Backspace
        {"\x1b\t", extended(165), 2},  // Alt+Tab
        {"\x1b\x02", extended(48), 2}, // Ctrl+Alt+B
        {"\x1b[98;3u", extended(48), 7},
        {"\x1b[233;3u", "\xC3\xA9", 8},  // Alt with a key the PC has no code for: the key alone
        {"\x1b\\", "\x1b", 1},        // a stray ST is no Alt with a key
        {"\x1b\xC3\xA9", "\xC3\xA9", 3},  // Alt+é: é, as the PC has no code for it
        {"\x1b\xC2\x9b" "A", "\x1b", 1},  // an Escape before an 8-bit CSI
        {"\x1b\xC3" "A", "\x1b", 1},       // before a byte that begins no character
        {"\x1b\x1b", "\x1b", 1},
        {"\xC3\xA9", "\xC3\xA9", 2},
        {"\xE2\x82\xAC!", "\xE2\x82\xAC", 3},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", 4},
        {"\xC3" "A", "\xC3", 1},  // not UTF-8: the byte for itself
        {"\xFF", "\xFF", 1},
        {"\xC0\x80", "\xC0", 1},
    };
    for (const KeyCase& c : cases) {
        DecodedInput decoded = decode(c.bytes);
        EXPECT_EQ(decoded.outcome, inputAccepted) << shownBytes(c.bytes);
        EXPECT_EQ(decoded.kind, inputKey) << shownBytes(c.bytes);
        EXPECT_EQ(shownBytes(keyOf(decoded)), shownBytes(c.key)) << shownBytes(c.bytes);
        EXPECT_EQ(decoded.length, c.length) << shownBytes(c.bytes);
    }
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
    const KeyCase cases[] = {
        {"\x1b[200~x", "", 6},  // bracketed paste start
        {"\x1b[1;5R", "", 6},   // a cursor position, though Ctrl+F3 looks the same
        {"\x1b[?1u", "", 5},    // the keyboard protocol's flags
        {"\x1b[97;1:3u", "", 9},  // a key's release
        {"\x1b[57441u", "", 8},  // a modifier key alone
        {"\x1b[1;5:1A", "", 8},
        {"\x1b[5u", "", 4},
        {"\x1b[27;5;49~", "", 10},  // Ctrl+1: no key of the PC's
        {"\x1b['C", "", 4},  // an intermediate: no key
        // Replies in 8-bit form, raw and in UTF-8
        {"\x9b" "2;1R5", "", 5},
        {"\xc2\x9b" "2;1R5", "", 6},
        {"\x9b" "?62;4c", "", 7},
        {"\x9d" "11;rgb:1111/2222/3333\x9c" "1", "", 23},
        {"\xc2\x9d" "11;rgb:1\xc2\x9c" "1", "", 12},
        {"\x9d" "0;title\x07" "1", "", 9},
        {"\x90" ">|xterm(390)\x1b\\" "1", "", 15},
        {"\x9f" "Gi=31;OK\x9c", "", 10},
        {"\x9c" "1", "", 1},
        {"\xc2\x9c" "1", "", 2},
        {"\x8f" "Z1", "", 2},
        {"\x1b[?1;2c", "", 7},
        {"\x1bOz", "", 3},
        {"\x1b[\x01", "", 2},  // broken off: the rest is read afresh
        {"\x1b[" + std::string(70, '1') + "~", "", 65},  // longer than any of ours: cut after 65
        {"\x1b[<" + std::string(63, ';'), "", 65},
        // Terminals' replies and other strings, whole up to ST or BEL
        {"\x1b]11;rgb:1111/2222/3333\x1b\\1", "", 25},
        {"\x1b]4;1;rgb:aaaa/0000/0000\x07" "4", "", 25},
        {"\x1bP>|xterm(390)\x1b\\", "", 16},
        {"\x1bP1$r0m\x1b\\", "", 9},
        {"\x1b_Gi=31;OK\x1b\\", "", 12},
        {"\x1b^9\x1b\\", "", 5},
        {"\x1bX8\x07", "", 4},
        {"\x1b]0;title\x1b[A", "", 9},  // another sequence ends the string, and is read afresh
        {"\x1b]" + std::string(2000, '7') + "\x07", "", 1024},  // longer than any kept whole
        // Control sequences, malformed ones included, up to their final byte
        {"\x1b[1$5~", "", 6},
        {"\x1b[12;40R", "", 8},
        {"\x1b[>41;390;0c", "", 12},
        // Escape sequences with intermediates
        {"\x1b#8", "", 3},
        {"\x1b(B", "", 3},
        {"\x1b %G", "", 4},
    };
    for (const KeyCase& c : cases) {
        DecodedInput decoded = decode(c.bytes);
        EXPECT_EQ(decoded.outcome, inputRejected) << shownBytes(c.bytes);
        EXPECT_NE(decoded.kind, inputKey) << shownBytes(c.bytes);
        EXPECT_EQ(decoded.length, c.length) << shownBytes(c.bytes);
    }
    // A whole control sequence tells its marker and final byte: the answer
    // to a cursor position query, a device attributes answer.
    DecodedInput position = decode("\x1b[12;40R");
    EXPECT_EQ(position.kind, inputSequence);
    EXPECT_EQ(position.sequence.final, 'R');
    EXPECT_EQ(position.sequence.marker, 0);
    DecodedInput attributes = decode("\x1b[?62;4c");
    EXPECT_EQ(attributes.sequence.final, 'c');
    EXPECT_EQ(attributes.sequence.marker, '?');
}

// What follows a sequence cut short, up to its end, is passed over: a
// control sequence's parameter and intermediate bytes and its final byte, a
// string's bytes up to ST or BEL.
TEST(KeyDecoder, TheRestOfACutSequenceIsPassedOver) {
    struct SkipCase {
        SkipState state;
        std::string bytes;
        size_t skipped;
        bool ended;
    };
    const SkipCase cases[] = {
        {skippingControlSequence, "5~x", 2, true},
        {skippingControlSequence, "$5", 2, false},
        {skippingControlSequence, "\x1b[A", 0, true},
        {skippingString, "b:1/2\x1b\\x", 7, true},
        {skippingString, "abc\x07x", 4, true},
        {skippingString, "ab\x1b", 2, false},  // the ESC may begin ST
        {skippingString, "ab\x1b[A", 2, true},
        {skippingString, "a1q", 3, false},
    };
    for (const SkipCase& c : cases) {
        SkipState state = c.state;
        EXPECT_EQ(skipSequenceRest(c.bytes.data(), c.bytes.size(), state), c.skipped) << shownBytes(c.bytes);
        EXPECT_EQ(state == notSkipping, c.ended) << shownBytes(c.bytes);
    }
    // Cut by a pause, a string is dropped and its rest passed over as a string's.
    DecodedInput cut = decode("\x1b]11;rgb:11", true);
    EXPECT_EQ(cut.kind, inputUnfinished);
    EXPECT_EQ(cut.rest, skippingString);
    DecodedInput cutAtEscape = decode("\x1b]11;rgb:11\x1b", true);
    EXPECT_EQ(cutAtEscape.length, 11u) << "the ESC is left to the passing over";
    EXPECT_EQ(decode("\x1b[1$", true).rest, skippingControlSequence);
}

// Bytes that may be the start of a sequence wait for more, until a pause
// in the input says they are all there is: then a lone ESC is the Escape
// key, a sequence cut short is dropped whole (its bytes are no keys), and a
// cut UTF-8 character gives its first byte.
TEST(KeyDecoder, PartialInputWaitsUntilAPause) {
    const KeyCase cases[] = {
        {"\x1b", "\x1b", 1},
        {"\x1b[", "", 2},
        {"\x1bO", "", 2},
        {"\x1b[1", "", 3},
        {"\x1b[15", "", 4},
        {"\x1b[[", "", 3},
        {"\x1b[<0;27", "", 7},
        {"\x1b[M !", "", 5},
        {"\x1b]11;rgb", "", 8},
        {"\x1bP>|", "", 4},
        {"\x1b(", "", 2},
        {"\x9b", "", 1},
        {"\x9b" "2;", "", 3},
        {"\xc2\x9b" "2", "", 3},
        {"\x9d" "11;rgb", "", 7},
        {"\xC2", "\xC2", 1},
        {"\xC3", "\xC3", 1},
        {"\xE2\x82", "\xE2", 1},
    };
    for (const KeyCase& c : cases) {
        DecodedInput waiting = decode(c.bytes, false);
        EXPECT_EQ(waiting.outcome, inputNeedsMore) << shownBytes(c.bytes);
        EXPECT_EQ(waiting.length, 0u) << shownBytes(c.bytes);
        DecodedInput paused = decode(c.bytes, true);
        EXPECT_EQ(paused.outcome, c.key.empty() ? inputRejected : inputAccepted) << shownBytes(c.bytes);
        EXPECT_EQ(shownBytes(c.key.empty() ? std::string() : keyOf(paused)), shownBytes(c.key)) << shownBytes(c.bytes);
        EXPECT_EQ(paused.length, c.length) << shownBytes(c.bytes);
    }
    EXPECT_EQ(decode("", true).outcome, inputNeedsMore);
}

struct MouseCase {
    std::string bytes;
    MouseAction action;
    int16_t button;
    int16_t column, row;
};

TEST(KeyDecoder, MouseReports) {
    const MouseCase cases[] = {
        {"\x1b[<0;27;8M", mousePress, 1, 27, 8},
        {"\x1b[<0;27;8m", mouseRelease, 1, 27, 8},
        {"\x1b[<2;80;25M", mousePress, 2, 80, 25},
        {"\x1b[<1;1;1M", mousePress, 4, 1, 1},
        {"\x1b[<35;41;13M", mouseMotion, 0, 41, 13},
        {"\x1b[<32;41;13M", mouseMotion, 0, 41, 13},  // dragging with the left button
        {"\x1b[<64;5;6M", mouseWheel, 0, 5, 6},
        {"\x1b[<16;3;4M", mousePress, 1, 3, 4},  // Ctrl held: still the left button
        {"\x1b[<0;120;40M", mousePress, 1, 120, 40},
        {"\x1b[M !!", mousePress, 1, 1, 1},
        {"\x1b[M\"p8", mousePress, 2, 80, 24},
        {"\x1b[M#;(", mouseReleaseAll, 0, 27, 8},
        {"\x1b[MC;(", mouseMotion, 0, 27, 8},
        {"\x9b<35;41;13M", mouseMotion, 0, 41, 13},
        {"\xc2\x9b<0;27;8M", mousePress, 1, 27, 8},
    };
    for (const MouseCase& c : cases) {
        DecodedInput decoded = decode(c.bytes);
        EXPECT_EQ(decoded.outcome, inputAccepted) << shownBytes(c.bytes);
        EXPECT_EQ(decoded.kind, inputMouse) << shownBytes(c.bytes);
        EXPECT_EQ(decoded.mouse.action, c.action) << shownBytes(c.bytes);
        EXPECT_EQ(decoded.mouse.button, c.button) << shownBytes(c.bytes);
        EXPECT_EQ(decoded.mouse.column, c.column) << shownBytes(c.bytes);
        EXPECT_EQ(decoded.mouse.row, c.row) << shownBytes(c.bytes);
        EXPECT_EQ(decoded.length, c.bytes.size()) << shownBytes(c.bytes);
    }
    DecodedInput odd = decode("\x1b[<0;27M");
    EXPECT_EQ(odd.outcome, inputRejected);
    EXPECT_EQ(odd.length, 8u);
}

// The key strings come from the terminal's own terminfo entry.
struct TerminfoCase {
    const char* term;
    std::string bytes;
    std::string key;
};

TEST(KeySequences, TerminfoKeyStringsOfEachTerminal) {
    const TerminfoCase cases[] = {
        {"sun", "\x1b[224z", extended(59)},
        {"sun", "\x1b[233z", extended(68)},
        {"sun", "\x1b[214z", extended(71)},
        {"sun", "\x1b[220z", extended(79)},
        {"mach", "\x1bOY", extended(68)},
        {"mach", "\x1b[Y", extended(79)},
        {"cons25", "\x1b[V", extended(68)},
        {"linux", "\x1b[[A", extended(59)},
        {"xterm", "\x1bOP", extended(59)},
        {"xterm", "\x1b[24~", extended(134)},
        {"sun", "\x1b[234z", extended(133)},
        {"sun", "\x1b[235z", extended(134)},
    };
    for (const TerminfoCase& c : cases) {
        int status = 0;
        if (cur_term != nullptr) del_curterm(cur_term);  // each entry loaded replaces the last
        ASSERT_EQ(setupterm(c.term, -1, &status), 0) << c.term;
        loadKeySequences();
        DecodedInput decoded = decodeInput(c.bytes.data(), c.bytes.size(), keySequences, keySequenceCount, false);
        EXPECT_EQ(decoded.length, c.bytes.size()) << c.term << " " << shownBytes(c.bytes);
        EXPECT_EQ(shownBytes(keyOf(decoded)), shownBytes(c.key)) << c.term << " " << shownBytes(c.bytes);
    }
}

// The rules of time, as a reader meets them: bytes arriving at given times,
// the reader deciding whenever the rules say something is due, and once
// more long after the last arrival.
struct Arrival {
    int64_t at;  // milliseconds
    std::string bytes;
};

struct TimingCase {
    const char* what;
    std::vector<Arrival> arrivals;
    std::string keys;  // the keys decoded, shown one after another
    int64_t replyDue = 0;
    bool escapeHeldBack = false;
};

static std::string keysFrom(const TimingCase& c) {
    InputTiming timing;
    resetInputTiming(timing);
    timing.replyDue = c.replyDue;
    timing.escapeHeldBack = c.escapeHeldBack;
    std::string pending, keys;
    int64_t arrived = 0;
    auto decideAt = [&](int64_t now) {
        for (;;) {
            DecodedInput d = decodeArrivedInput(timing, pending.data(), pending.size(), arrived, now,
                                                builtInKeySequences, builtInKeySequenceCount);
            if (d.outcome == inputNeedsMore) return;
            if (d.kind == inputKey) keys += "[" + shownBytes(keyOf(d)) + "]";
            pending.erase(0, d.length);
        }
    };
    for (size_t i = 0; i <= c.arrivals.size(); ++i) {
        int64_t next = i < c.arrivals.size() ? c.arrivals[i].at : arrived + 10000;
        for (int64_t due = inputDecidedAt(timing, pending.data(), pending.size(), arrived); due >= 0 && due <= next;
             due = inputDecidedAt(timing, pending.data(), pending.size(), arrived)) {
            size_t before = pending.size();
            decideAt(due);
            if (pending.size() == before) break;
        }
        if (i == c.arrivals.size()) break;
        pending += c.arrivals[i].bytes;
        arrived = c.arrivals[i].at;
        decideAt(arrived);
    }
    decideAt(arrived + 10000);
    return keys;
}

TEST(InputTiming, PausesCutsRepliesAndTheDoubleEscape) {
    const std::string esc = "[" + shownBytes("\x1b") + "]";
    const std::string up = "[" + shownBytes(extended(72)) + "]";
    const TimingCase cases[] = {
        {"a lone ESC", {{0, "\x1b"}}, esc},
        {"an arrow key cut by a short pause", {{0, "\x1b"}, {30, "[A"}}, up},
        {"Escape, then [ and A typed after it", {{0, "\x1b"}, {100, "[A"}}, esc + "[[][A]"},
        {"a sequence cut by a slow link", {{0, "\x1b[1"}, {300, "5~"}}, "[" + shownBytes(extended(63)) + "]"},
        // An answer is awaited: an ESC cut from the rest of a reply is the reply's.
        {"a reply cut after its ESC", {{0, "\x1b"}, {150, "[25;1R"}}, "", 1000},
        {"an 8-bit reply cut after its introducer", {{0, "\x9b"}, {300, "25;1R"}}, "", 1000},
        {"Escape while an answer is awaited", {{0, "\x1b"}, {1000, "x"}}, esc + "[x]", 1000},
        {"Escape once no answer is awaited any more", {{1200, "\x1b"}, {1300, "[A"}}, esc + "[[][A]", 1000},
        // The rest of a cut sequence is passed over for a while after the cut, however much is typed.
        {"a reply cut by a pause longer than any wait", {{0, "\x1b]11;rgb:1"}, {600, "111/2222\x1b\\"}, {700, "q"}}, "[q]"},
        {"a reply cut between the ESC and the backslash of ST", {{0, "\x1b]11;x\x1b"}, {600, "\\q"}}, "[q]"},
        {"Alt+[ and digits typed on", {{0, "\x1b["}, {1000, "5"}, {2200, "1"}, {2300, "2"}}, "[1][2]"},
        {"Alt+Shift+P and keys typed on", {{0, "\x1bP"}, {1000, "x"}, {1400, "y"}, {1600, "1"}}, "[1]"},
        {"Alt+] and keys typed on", {{0, "\x1b]"}, {700, "x"}, {1400, "y"}, {2100, "1"}}, "[1]"},
        {"Alt+[ ended by a byte that is no parameter", {{0, "\x1b["}, {500, "1q"}, {600, "2"}}, "[2]"},
        // GNU screen holds a lone ESC back: a double press is one.
        {"a double Escape inside GNU screen", {{0, "\x1b"}, {300, "\x1b"}}, esc, 0, true},
        {"two Escapes far apart inside GNU screen", {{0, "\x1b"}, {700, "\x1b"}}, esc + esc, 0, true},
        {"a double Escape elsewhere", {{0, "\x1b"}, {300, "\x1b"}}, esc + esc},
        {"Alt+x", {{0, "\x1bx"}}, "[" + shownBytes(extended(45)) + "]"},
        {"Escape held back by GNU screen until x is typed", {{0, "\x1bx"}}, esc + "[x]", 0, true},
        {"Escape, a key, Escape inside GNU screen", {{0, "\x1b"}, {100, "x"}, {200, "\x1b"}}, esc + "[x]" + esc, 0, true},
    };
    for (const TimingCase& c : cases) EXPECT_EQ(keysFrom(c), c.keys) << c.what;
}

// What waits is decided when the rules say, not later: a lone ESC soon,
// later while an answer is awaited, the rest of a cut string at the end of
// its time.
TEST(InputTiming, WaitingInputIsDecidedWhenItsTimeComes) {
    InputTiming timing;
    resetInputTiming(timing);
    EXPECT_EQ(inputDecidedAt(timing, "\x1b", 1, 100), 100 + escapePause);
    EXPECT_EQ(inputDecidedAt(timing, "\x1b[", 2, 100), 100 + sequencePause);
    EXPECT_EQ(inputDecidedAt(timing, "", 0, 100), -1);
    timing.replyDue = 500;
    EXPECT_EQ(inputDecidedAt(timing, "\x1b", 1, 100), 100 + sequencePause);
    DecodedInput cut = decodeArrivedInput(timing, "\x1b]1;\x1b", 5, 0, sequencePause, builtInKeySequences,
                                          builtInKeySequenceCount);
    EXPECT_EQ(cut.kind, inputUnfinished);
    EXPECT_EQ(inputDecidedAt(timing, "\x1b", 1, 0), cutSequenceRest);
}
