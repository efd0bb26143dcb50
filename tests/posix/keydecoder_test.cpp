// The input decoder: key sequences, UTF-8 characters and mouse reports,
// and what it does with bytes that could still grow.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>
#include <term.h>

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
        {"\x1b[A\x1b[B", extended(72), 3},
        {"\x1bx", "\x1b", 1},  // Alt+x: Escape, then x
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
        {"\x1b[1;5A", "", 6},   // Ctrl+Up
        {"\x1b[200~x", "", 6},  // bracketed paste start
        {"\x1b[?1;2c", "", 7},
        {"\x1bOx", "", 3},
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
        {"xterm", "\x1b[24~", std::string()},  // F12: no key of the launcher's
        {"sun", "\x1b[234z", std::string()},   // F11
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
