// The time and date texts from DOS.
#include "../platform.h"
#include "interrupt.h"

static void putDigits(char* at, unsigned value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

Text timeText() {
    Registers r = callInterrupt(0x21, registersFor(0x2C00));
    char text[8] = {0, 0, ':', 0, 0, ':', 0, 0};
    putDigits(text, highByte(r.cx), 2);
    putDigits(text + 3, lowByte(r.cx), 2);
    putDigits(text + 6, highByte(r.dx), 2);
    return Text(text, sizeof text);
}

Text dateText() {
    Registers r = callInterrupt(0x21, registersFor(0x2A00));
    char text[10] = {0, 0, '-', 0, 0, '-', 0, 0, 0, 0};
    putDigits(text, highByte(r.dx), 2);
    putDigits(text + 3, lowByte(r.dx), 2);
    putDigits(text + 6, r.cx, 4);
    return Text(text, sizeof text);
}
