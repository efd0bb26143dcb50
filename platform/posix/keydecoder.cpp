#include "keydecoder.h"

#include <string.h>

#include "../memory/codepage.h"
#include "modifiedkeys.h"

enum { escape = 27, bell = 7, keyBackspace = 8, keyDel = 127, keyEnter = 13 };

const KeySequence builtInKeySequences[] = {
    {"\x1b[A", 72, true}, {"\x1bOA", 72, true}, {"\x1b[B", 80, true}, {"\x1bOB", 80, true},
    {"\x1b[D", 75, true}, {"\x1bOD", 75, true}, {"\x1b[C", 77, true}, {"\x1bOC", 77, true},
    {"\x1b[H", 71, true}, {"\x1bOH", 71, true}, {"\x1b[1~", 71, true}, {"\x1b[7~", 71, true},
    {"\x1b[F", 79, true}, {"\x1bOF", 79, true}, {"\x1b[4~", 79, true}, {"\x1b[8~", 79, true},
    {"\x1b[5~", 73, true}, {"\x1b[6~", 81, true}, {"\x1b[2~", 82, true}, {"\x1b[3~", 83, true},
    {"\x1bOP", 59, true}, {"\x1bOQ", 60, true}, {"\x1bOR", 61, true}, {"\x1bOS", 62, true},
    {"\x1b[11~", 59, true}, {"\x1b[12~", 60, true}, {"\x1b[13~", 61, true}, {"\x1b[14~", 62, true},
    {"\x1b[15~", 63, true}, {"\x1b[17~", 64, true}, {"\x1b[18~", 65, true}, {"\x1b[19~", 66, true},
    {"\x1b[20~", 67, true}, {"\x1b[21~", 68, true},
    {"\x1b[[A", 59, true}, {"\x1b[[B", 60, true}, {"\x1b[[C", 61, true}, {"\x1b[[D", 62, true},
    {"\x1b[[E", 63, true},
    {"\x1b[23~", 133, true}, {"\x1b[24~", 134, true},  // F11, F12
    {"\x1b[E", 76, true}, {"\x1bOE", 76, true}, {"\x1b[G", 76, true},  // the keypad's centre
    {"\x1b[Z", 15, true},  // Shift+Tab
    // The keypad in application mode types what its keys say.
    {"\x1bOM", keyEnter, false}, {"\x1bOp", '0', false}, {"\x1bOq", '1', false}, {"\x1bOr", '2', false},
    {"\x1bOs", '3', false}, {"\x1bOt", '4', false}, {"\x1bOu", '5', false}, {"\x1bOv", '6', false},
    {"\x1bOw", '7', false}, {"\x1bOx", '8', false}, {"\x1bOy", '9', false}, {"\x1bOn", '.', false},
    {"\x1bOl", ',', false}, {"\x1bOk", '+', false}, {"\x1bOm", '-', false}, {"\x1bOj", '*', false},
    {"\x1bOo", '/', false}, {"\x1bOX", '=', false},
};
const size_t builtInKeySequenceCount = sizeof builtInKeySequences / sizeof builtInKeySequences[0];

static DecodedInput outcome(DecodeOutcome result, size_t length) {
    DecodedInput decoded;
    memset(&decoded, 0, sizeof decoded);
    decoded.outcome = result;
    decoded.length = length;
    decoded.kind = inputNone;
    return decoded;
}

static DecodedInput keyOf(const char* key, size_t keyLength, size_t length) {
    DecodedInput decoded = outcome(inputAccepted, length);
    decoded.kind = inputKey;
    memcpy(decoded.key, key, keyLength);
    decoded.keyLength = keyLength;
    return decoded;
}

static DecodedInput byteKey(uint8_t byte) {
    char key = static_cast<char>(byte);
    return keyOf(&key, 1, 1);
}

static DecodedInput sequenceKey(const KeySequence& sequence) {
    size_t length = strlen(sequence.bytes);
    if (!sequence.extended) return keyOf(reinterpret_cast<const char*>(&sequence.code), 1, length);
    char key[2] = {0, static_cast<char>(sequence.code)};
    return keyOf(key, 2, length);
}

static DecodedInput unfinished(size_t length, SkipState rest) {
    DecodedInput decoded = outcome(inputRejected, length);
    decoded.kind = inputUnfinished;
    decoded.rest = rest;
    return decoded;
}

static DecodedInput sequenceOf(size_t length, const ControlSequence& sequence) {
    DecodedInput decoded = outcome(inputRejected, length);
    decoded.kind = inputSequence;
    decoded.sequence = sequence;
    return decoded;
}

static ControlSequence endingIn(char final) {
    ControlSequence sequence;
    memset(&sequence, 0, sizeof sequence);
    sequence.plain = true;
    sequence.final = final;
    return sequence;
}

static bool stringIntroducer(char c) { return c == 'P' || c == ']' || c == '_' || c == '^' || c == 'X'; }

static DecodedInput mouseOf(MouseAction action, int16_t button, int column, int row, size_t length) {
    DecodedInput decoded = outcome(inputAccepted, length);
    decoded.kind = inputMouse;
    // Far beyond any screen, a number is kept at the largest one, not wrapped round.
    decoded.mouse = MouseReport{action, button, static_cast<int16_t>(column < 32767 ? column : 32767),
                                static_cast<int16_t>(row < 32767 ? row : 32767)};
    return decoded;
}

// Table lookup: the longest entry the bytes begin with, and whether the
// bytes could still become a longer entry.
struct TableMatch {
    const KeySequence* entry;
    bool couldGrow;
};

static TableMatch matchTable(const char* bytes, size_t count, const KeySequence* table, size_t tableSize) {
    TableMatch match{nullptr, false};
    size_t bestLength = 0;
    for (size_t i = 0; i < tableSize; ++i) {
        size_t length = strlen(table[i].bytes);
        if (length == 0) continue;
        if (length <= count) {
            if (length > bestLength && memcmp(bytes, table[i].bytes, length) == 0) {
                match.entry = &table[i];
                bestLength = length;
            }
        } else if (memcmp(bytes, table[i].bytes, count) == 0) {
            match.couldGrow = true;
        }
    }
    return match;
}

// Cb's low bits name the button; 32 marks motion, 64 the wheel, 128 the
// buttons beyond the third (back, forward), which act on nothing.
static int16_t buttonBit(int code) {
    static const int16_t bits[4] = {1, 4, 2, 0};
    return bits[code & 3];
}

static DecodedInput sgrMouse(const ControlSequence& sequence, size_t length) {
    if (!sequence.plain || sequence.numberCount != 3) return outcome(inputRejected, length);
    const int* numbers = sequence.numbers;
    int code = numbers[0];
    if (code & (64 | 128)) return mouseOf(mouseWheel, 0, numbers[1], numbers[2], length);
    if (code & 32) return mouseOf(mouseMotion, 0, numbers[1], numbers[2], length);
    MouseAction action = sequence.final == 'M' ? mousePress : mouseRelease;
    return mouseOf(action, buttonBit(code), numbers[1], numbers[2], length);
}

// ESC [ M and three bytes, each 32 more than its value.
static DecodedInput legacyMouse(const char* bytes) {
    int code = static_cast<uint8_t>(bytes[3]) - 32;
    int column = static_cast<uint8_t>(bytes[4]) - 32;
    int row = static_cast<uint8_t>(bytes[5]) - 32;
    if (code & (64 | 128)) return mouseOf(mouseWheel, 0, column, row, 6);
    if (code & 32) return mouseOf(mouseMotion, 0, column, row, 6);
    if ((code & 3) == 3) return mouseOf(mouseReleaseAll, 0, column, row, 6);
    return mouseOf(mousePress, buttonBit(code), column, row, 6);
}

// ESC [, a private marker, parameters, intermediates and a final byte. A
// parameter byte after an intermediate is malformed, yet still the sequence's.
static DecodedInput controlSequence(const char* bytes, size_t count, bool couldGrow) {
    // However it arrives, a sequence is cut after the longest of ours.
    size_t limit = count < longestSequence + 1 ? count : longestSequence + 1;
    size_t at = 2;
    ControlSequence sequence = endingIn(0);
    if (at < count && bytes[at] >= 0x3C && bytes[at] <= 0x3F) sequence.marker = bytes[at++];
    bool inNumber = false;
    while (at < limit && bytes[at] >= 0x30 && bytes[at] <= 0x3F) {
        char c = bytes[at++];
        if (c != ';' && (c < '0' || c > '9')) {
            sequence.plain = false;  // sub-parameters and the like: nothing of ours
            continue;
        }
        if (!inNumber && ++sequence.numberCount > mostSequenceNumbers) sequence.plain = false;
        inNumber = c != ';';
        if (!inNumber || sequence.numberCount > mostSequenceNumbers) continue;
        int& number = sequence.numbers[sequence.numberCount - 1];
        number = number * 10 + (c - '0');
        if (number > 99999) number = 99999;
    }
    while (at < limit && bytes[at] >= 0x20 && bytes[at] <= 0x3F) {
        sequence.plain = false;  // intermediates, and parameters after them
        ++at;
    }
    if (at > longestSequence) return unfinished(at, skippingControlSequence);
    if (at == count) return outcome(inputNeedsMore, 0);
    sequence.final = bytes[at];
    if (sequence.final < 0x40 || sequence.final > 0x7E) return outcome(inputRejected, at);
    size_t length = at + 1;
    if (couldGrow) return outcome(inputNeedsMore, 0);
    if (sequence.marker == '<' && (sequence.final == 'M' || sequence.final == 'm')) return sgrMouse(sequence, length);
    char key[4];
    size_t keyLength = 0;
    if (keyOfControlSequence(sequence, key, keyLength)) return keyOf(key, keyLength, length);
    return sequenceOf(length, sequence);
}

// ESC, intermediates (0x20-0x2F) and a final byte (0x30-0x7E).
static DecodedInput escapeSequence(const char* bytes, size_t count) {
    size_t limit = count < longestSequence + 1 ? count : longestSequence + 1;
    size_t at = 1;
    while (at < limit && bytes[at] >= 0x20 && bytes[at] <= 0x2F) ++at;
    if (at > longestSequence) return unfinished(at, skippingControlSequence);
    if (at == count) return outcome(inputNeedsMore, 0);
    if (bytes[at] < 0x30 || bytes[at] > 0x7E) return outcome(inputRejected, at);
    return sequenceOf(at + 1, endingIn(bytes[at]));
}

enum { stringTerminator = 0x9C };

// A string runs to ST (ESC \) or BEL, one begun by an 8-bit introducer also
// to the 8-bit ST; an ESC of anything else ends it before that ESC. Beyond
// the longest kept whole, its rest is passed over.
static DecodedInput controlString(const char* bytes, size_t count, bool eightBit) {
    size_t limit = count < size_t(longestString) ? count : size_t(longestString);
    for (size_t at = 2; at < limit; ++at) {
        if (bytes[at] == bell) return sequenceOf(at + 1, endingIn(0));
        if (eightBit && static_cast<uint8_t>(bytes[at]) == stringTerminator) return sequenceOf(at + 1, endingIn(0));
        if (bytes[at] != escape) continue;
        if (at + 1 == count) return outcome(inputNeedsMore, 0);
        return sequenceOf(bytes[at + 1] == '\\' ? at + 2 : at, endingIn(0));
    }
    if (count < longestString) return outcome(inputNeedsMore, 0);
    return unfinished(longestString, eightBit ? skippingC1String : skippingString);
}

// A sequence cut short by a pause: dropped, and its rest passed over. An ESC
// that ends a string's part may begin its ST, and is left to the passing over.
static DecodedInput cutByPause(const char* bytes, size_t count, bool eightBit) {
    if (!stringIntroducer(bytes[1])) return unfinished(count, skippingControlSequence);
    bool endsInEscape = count > 2 && bytes[count - 1] == escape;
    return unfinished(endsInEscape ? count - 1 : count, eightBit ? skippingC1String : skippingString);
}

static DecodedInput characterInput(const char* bytes, size_t count);
static size_t introducerLength(const char* bytes, size_t count);

// Alt with a key: ESC and the key's byte, or its UTF-8 character, at once.
// ESC \ is a stray ST, and ESC ESC an Escape before whatever follows; so
// is ESC before an 8-bit introducer or a byte that begins no character.
static DecodedInput altInput(const char* bytes, size_t count) {
    char key[4];
    size_t keyLength = 0;
    DecodedInput decoded = byteKey(escape);
    if (static_cast<uint8_t>(bytes[1]) >= 0x80) {
        if (introducerLength(bytes + 1, count - 1) > 0) return decoded;
        DecodedInput character = characterInput(bytes + 1, count - 1);
        if (character.outcome == inputNeedsMore) return character;
        if (character.keyLength < 2) return decoded;
        decoded = keyOf(character.key, character.keyLength, character.length + 1);
    } else if (bytes[1] != '\\' && keyOfAltByte(static_cast<uint8_t>(bytes[1]), key, keyLength)) {
        decoded = keyOf(key, keyLength, 2);
    } else {
        return decoded;
    }
    decoded.alt = true;
    return decoded;
}

static DecodedInput escapeInput(const char* bytes, size_t count, const KeySequence* table, size_t tableSize,
                                bool eightBit) {
    TableMatch match = matchTable(bytes, count, table, tableSize);
    if (match.entry != nullptr) return sequenceKey(*match.entry);
    if (count == 1) return outcome(inputNeedsMore, 0);
    if (bytes[1] == '[') {
        if (count >= 3 && bytes[2] == 'M') return count >= 6 ? legacyMouse(bytes) : outcome(inputNeedsMore, 0);
        return controlSequence(bytes, count, match.couldGrow);
    }
    if (bytes[1] == 'O') return count >= 3 ? outcome(inputRejected, 3) : outcome(inputNeedsMore, 0);
    if (stringIntroducer(bytes[1])) return controlString(bytes, count, eightBit);
    if (bytes[1] >= 0x20 && bytes[1] <= 0x2F) return escapeSequence(bytes, count);
    if (match.couldGrow) return outcome(inputNeedsMore, 0);
    return altInput(bytes, count);
}

size_t skipSequenceRest(const char* bytes, size_t count, SkipState& state) {
    size_t at = 0;
    while (at < count && state != notSkipping) {
        uint8_t c = static_cast<uint8_t>(bytes[at]);
        if (state == skippingControlSequence) {
            if (c >= 0x20 && c <= 0x3F) {
                ++at;
                continue;
            }
            if (c >= 0x40 && c <= 0x7E) ++at;  // else not the sequence's: the bytes from here are input again
            state = notSkipping;
        } else if (c == bell || (c == stringTerminator && state == skippingC1String)) {
            ++at;
            state = notSkipping;
        } else if (c != escape) {
            ++at;
        } else if (at + 1 == count) {
            break;  // ST or something new: the next byte tells
        } else {
            if (bytes[at + 1] == '\\') at += 2;
            state = notSkipping;
        }
    }
    return at;
}

static bool continuationByte(char byte) { return (static_cast<uint8_t>(byte) & 0xC0) == 0x80; }

static DecodedInput characterInput(const char* bytes, size_t count) {
    size_t wanted = static_cast<size_t>(utf8SequenceLength(static_cast<uint8_t>(bytes[0])));
    for (size_t i = 1; i < wanted && i < count; ++i)
        if (!continuationByte(bytes[i])) return byteKey(static_cast<uint8_t>(bytes[0]));
    if (count < wanted) return outcome(inputNeedsMore, 0);
    size_t length = utf8CharacterLength(bytes, count, 0);
    return keyOf(bytes, length, length);
}

// The 8-bit introducers and what they stand for: ESC and the byte 40h
// below. Raw, or as the UTF-8 form of the character of that code.
static bool eightBitIntroducer(uint8_t c) {
    return c == 0x9B || c == 0x9D || c == 0x90 || c == 0x9F || c == 0x9E || c == 0x98 || c == 0x8F;
}

static size_t introducerLength(const char* bytes, size_t count) {
    uint8_t first = static_cast<uint8_t>(bytes[0]);
    if (eightBitIntroducer(first)) return 1;
    return first == 0xC2 && count > 1 && eightBitIntroducer(static_cast<uint8_t>(bytes[1])) ? 2 : 0;
}

static bool lonelyTerminator(const char* bytes, size_t count) {
    if (static_cast<uint8_t>(bytes[0]) == stringTerminator) return true;
    return count > 1 && static_cast<uint8_t>(bytes[0]) == 0xC2 && static_cast<uint8_t>(bytes[1]) == stringTerminator;
}

// Decoded as the same sequence in 7-bit form; the lengths are the input's.
static DecodedInput eightBitInput(const char* bytes, size_t count, size_t introducer, const KeySequence* table,
                                  size_t tableSize, bool pauseSeen) {
    char sevenBit[longestString + 2];
    size_t copied = count - introducer < size_t(longestString) ? count - introducer : size_t(longestString);
    sevenBit[0] = escape;
    sevenBit[1] = static_cast<char>(static_cast<uint8_t>(bytes[introducer - 1]) - 0x40);
    memcpy(sevenBit + 2, bytes + introducer, copied);
    DecodedInput decoded = escapeInput(sevenBit, copied + 2, table, tableSize, true);
    if (decoded.outcome == inputNeedsMore && pauseSeen) decoded = cutByPause(sevenBit, copied + 2, true);
    if (decoded.outcome != inputNeedsMore) decoded.length = decoded.length - 2 + introducer;
    return decoded;
}

DecodedInput decodeInput(const char* bytes, size_t count, const KeySequence* table, size_t tableSize,
                         bool pauseSeen) {
    if (count == 0) return outcome(inputNeedsMore, 0);
    uint8_t first = static_cast<uint8_t>(bytes[0]);
    size_t introducer = introducerLength(bytes, count);
    if (introducer > 0) return eightBitInput(bytes, count, introducer, table, tableSize, pauseSeen);
    if (lonelyTerminator(bytes, count)) return outcome(inputRejected, first == stringTerminator ? 1 : 2);
    DecodedInput decoded;
    if (first == escape)
        decoded = escapeInput(bytes, count, table, tableSize, false);
    else if (first == keyDel)
        decoded = byteKey(keyBackspace);
    else if (first < 0x80)
        decoded = byteKey(first);
    else
        decoded = characterInput(bytes, count);
    if (decoded.outcome != inputNeedsMore || !pauseSeen) return decoded;
    // A lone ESC is the Escape key, and so is one before a character cut
    // short; a sequence cut short is nobody's keys.
    if (first == escape && count > 1 && static_cast<uint8_t>(bytes[1]) < 0x80) return cutByPause(bytes, count, false);
    return byteKey(first);
}
