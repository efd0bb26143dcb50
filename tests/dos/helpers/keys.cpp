// KEYS text: puts keys into the BIOS keyboard buffer, as if typed, for the
// program that runs next. Each character is one key; "^" starts a named one:
//   ^e Escape   ^r Enter   ^s space   ^^ a caret
//   ^xHHHH      the key word itself, scan code then character, in hex
// The buffer holds 15 keys; one more is refused. A refused tail leaves the
// file KEYS.ERR behind for the test to find, and KEYS ends with status 1.
#include "helper.h"
#include "../../../platform/dos/runtime.h"
#include "../../../platform/dos/segments.h"
#include "../../../shell/shell.h"

[[noreturn]] static void refuse(const char* dollarEnded) {
    size_t length = 0;
    while (dollarEnded[length] != '$') ++length;
    writeWholeFile("KEYS.ERR", programSegment(), nearAddress(dollarEnded),
                   static_cast<uint16_t>(length));
    failWith(dollarEnded);
}

static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    refuse("KEYS: bad hex digit\r\n$");
}

static void typeKey(uint16_t word) {
    Registers r = registersFor(0x0500);
    r.cx = word;
    if (lowByte(callInterrupt(0x16, r).ax) != 0) refuse("KEYS: the keyboard buffer is full\r\n$");
}

// The key word of a named key, and how many characters of the tail it took.
static uint16_t namedKey(const char* at, int& used) {
    used = 2;
    switch (at[1]) {
    case 'e': return 0x011B;
    case 'r': return 0x1C0D;
    case 's': return 0x3920;
    case '^': return '^';
    case 'x': {
        uint16_t word = 0;
        for (int i = 2; i < 6; ++i) word = static_cast<uint16_t>(word << 4 | hexValue(at[i]));
        used = 6;
        return word;
    }
    }
    refuse("KEYS: unknown ^ key\r\n$");
}

void startUp() {
    for (const char* at = commandTail(); *at != 0;) {
        if (*at == '^') {
            int used;
            typeKey(namedKey(at, used));
            at += used;
        } else {
            typeKey(static_cast<uint8_t>(*at++));
        }
    }
    exitToDos(0);
}
