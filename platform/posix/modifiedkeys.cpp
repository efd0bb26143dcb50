#include "modifiedkeys.h"

#include "../memory/codepage.h"

// The PC's scan codes of a key alone and with Shift, Ctrl or Alt; 0 where
// the PC has none, and the key alone stands for it.
struct ModifiedCodes {
    uint8_t alone, shift, ctrl, alt;
};

enum { cursorKeyCount = 11, functionKeyCount = 12 };
enum CursorKey { keyUp, keyDown, keyLeft, keyRight, keyHome, keyEnd, keyPageUp, keyPageDown, keyInsert, keyDelete, keyCentre };

static const ModifiedCodes cursorKeys[cursorKeyCount] = {
    {72, 0, 141, 152}, {80, 0, 145, 160}, {75, 0, 115, 155}, {77, 0, 116, 157}, {71, 0, 119, 151}, {79, 0, 117, 159},
    {73, 0, 132, 153}, {81, 0, 118, 161}, {82, 0, 146, 162}, {83, 0, 147, 163}, {76, 0, 143, 0},
};

static ModifiedCodes functionKey(int n) {  // F1 is 1
    if (n == 11) return ModifiedCodes{133, 135, 137, 139};
    if (n == 12) return ModifiedCodes{134, 136, 138, 140};
    uint8_t k = static_cast<uint8_t>(n - 1);
    return ModifiedCodes{static_cast<uint8_t>(59 + k), static_cast<uint8_t>(84 + k), static_cast<uint8_t>(94 + k),
                         static_cast<uint8_t>(104 + k)};
}

// The modifier parameter is 1 plus the bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta
// (taken as Alt); Caps Lock (64) and Num Lock (128) change no key here.
enum { withShift = 1, withAlt = 2, withCtrl = 4, withMeta = 8 };

static int modifierBits(int parameter) { return parameter > 1 ? (parameter - 1) & 0x3F : 0; }

static bool extendedKey(const ModifiedCodes& codes, int modifiers, char key[4], size_t& keyLength) {
    int bits = modifierBits(modifiers);
    uint8_t code = codes.alone;
    if (bits & (withAlt | withMeta)) {
        code = codes.alt;
    } else if (bits & withCtrl) {
        code = codes.ctrl;
    } else if (bits & withShift) {
        code = codes.shift;
    }
    key[0] = 0;
    key[1] = static_cast<char>(code != 0 ? code : codes.alone);
    keyLength = 2;
    return true;
}

// ESC [ 1 ; m X: the cursor keys, Home, End, the keypad's centre and F1, F2, F4.
// F3's form ends in R, which is also the answer to a cursor position query:
// it is taken as the answer, never as a key.
static bool letterKey(char final, ModifiedCodes& codes) {
    const char* finals = "ABDCHFE";
    for (int i = 0; finals[i] != 0; ++i) {
        if (final != finals[i]) continue;
        static const CursorKey keys[] = {keyUp, keyDown, keyLeft, keyRight, keyHome, keyEnd, keyCentre};
        codes = cursorKeys[keys[i]];
        return true;
    }
    if (final == 'P' || final == 'Q' || final == 'S') {
        codes = functionKey(final == 'P' ? 1 : final == 'Q' ? 2 : 4);
        return true;
    }
    return false;
}

// ESC [ n ; m ~, with n as xterm and the VT keyboards number the keys.
static bool numberedKey(int n, ModifiedCodes& codes) {
    static const CursorKey editingKeys[] = {keyHome, keyInsert, keyDelete, keyEnd, keyPageUp, keyPageDown, keyHome, keyEnd};
    if (n >= 1 && n <= 8) {
        codes = cursorKeys[editingKeys[n - 1]];
        return true;
    }
    // F1-F5 are 11-15, F6-F10 17-21, F11 and F12 23 and 24.
    static const int functionNumbers[functionKeyCount] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    for (int k = 0; k < functionKeyCount; ++k) {
        if (functionNumbers[k] != n) continue;
        codes = functionKey(k + 1);
        return true;
    }
    // The Linux console's Shift+F3 to Shift+F10 (its F13 to F20; Shift+F1
    // and Shift+F2 are its F11 and F12).
    static const int shiftedNumbers[8] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int k = 0; k < 8; ++k) {
        if (shiftedNumbers[k] != n) continue;
        codes = functionKey(k + 3);
        codes.alone = codes.shift;
        return true;
    }
    return false;
}

// Alt with a letter, a digit, a sign of the main block, Esc, Backspace, Tab
// or Enter has the PC's own codes; Shift changes none of them.
static uint8_t altCode(int32_t character) {
    static const char rows[] = "qwertyuiop[]\0\0asdfghjkl;'`\0\\zxcvbnm,./";
    static const char shifted[] = "!@#$%^&*()_+{}:\"~|<>?", unshifted[] = "1234567890-=[];'`\\,./";
    for (int i = 0; shifted[i] != 0; ++i)
        if (character == shifted[i]) character = unshifted[i];
    if (character == 27) return 1;
    if (character == 8) return 14;
    if (character == 13) return 28;
    if (character == 9) return 165;
    if (character >= '1' && character <= '9') return static_cast<uint8_t>(120 + character - '1');
    if (character == '0') return 129;
    if (character == '-') return 130;
    if (character == '=') return 131;
    for (int i = 0; i < static_cast<int>(sizeof rows) - 1; ++i)
        if (rows[i] == character && character != 0) return static_cast<uint8_t>(16 + i);
    return 0;
}

// The keypad's keys in the private codes of the keyboard protocol that
// reports them apart: 0-9, then . / * - + Enter =.
enum { keypadZero = 57399, keypadLast = 57415, privateUseFirst = 57344, privateUseLast = 63743 };

static bool characterKey(int32_t character, int modifiers, char key[4], size_t& keyLength) {
    int bits = modifierBits(modifiers);
    if (character >= keypadZero && character <= keypadLast) {
        static const char keypad[] = "0123456789./*-+\r=";
        character = keypad[character - keypadZero];
    }
    if (character == 127) character = 8;
    bool controlKey = character == 8 || character == 9 || character == 13 || character == 27;
    uint8_t alt = bits & (withAlt | withMeta) ? altCode(character >= 'A' && character <= 'Z' ? character + ('a' - 'A') : character) : 0;
    if (alt != 0) return extendedKey(ModifiedCodes{alt, alt, alt, alt}, 1, key, keyLength);
    bits &= ~(withAlt | withMeta);  // Alt with a key the PC has no code for: the key alone
    if ((bits & withCtrl) && !controlKey) {
        if (character >= 'a' && character <= 'z') character -= 'a' - 'A';
        if (character < '@' || character > '_') return false;  // no control character of the PC's
        character &= 0x1F;
        if (character == 0) return extendedKey(ModifiedCodes{3, 3, 3, 3}, 1, key, keyLength);  // Ctrl+@ as the PC gives it
    } else if ((bits & withShift) && character >= 'a' && character <= 'z') {
        character -= 'a' - 'A';
    }
    if (character == 9 && (bits & withShift)) return extendedKey(ModifiedCodes{15, 15, 15, 15}, 1, key, keyLength);
    bool control = controlKey || (bits & withCtrl);
    bool printable = character >= 32 && character != 127 && (character < 0x80 || character >= 0xA0);
    bool unassigned = (character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF ||
                      (character >= privateUseFirst && character <= privateUseLast);
    if (!(control || printable) || unassigned) return false;
    keyLength = encodeUtf8(character, key);
    return true;
}

bool keyOfControlSequence(const ControlSequence& sequence, char key[4], size_t& keyLength) {
    if (sequence.marker != 0 || !sequence.plain) return false;
    const int* numbers = sequence.numbers;
    int count = sequence.numberCount;
    ModifiedCodes codes;
    if (sequence.final == 'u' && count >= 1 && count <= 2) return characterKey(numbers[0], count == 2 ? numbers[1] : 1, key, keyLength);
    if (sequence.final == '~' && count == 3 && numbers[0] == 27) return characterKey(numbers[2], numbers[1], key, keyLength);
    if (sequence.final == '~' && count >= 1 && count <= 2 && numberedKey(numbers[0], codes))
        return extendedKey(codes, count == 2 ? numbers[1] : 1, key, keyLength);
    bool unnumbered = count == 0 || (count <= 2 && numbers[0] == 1);
    if (unnumbered && letterKey(sequence.final, codes)) return extendedKey(codes, count == 2 ? numbers[1] : 1, key, keyLength);
    return false;
}

bool keyOfAltByte(uint8_t byte, char key[4], size_t& keyLength) {
    bool ownByte = byte == 8 || byte == 9 || byte == 13 || (byte >= 0x30 && byte <= 0x7F);
    if (byte >= 1 && byte <= 26 && !ownByte) return characterKey('a' + byte - 1, 1 + withAlt + withCtrl, key, keyLength);
    return ownByte && characterKey(byte, 1 + withAlt, key, keyLength);
}
