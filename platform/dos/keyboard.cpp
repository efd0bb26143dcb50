// Keys from the BIOS keyboard buffer without waiting, and the bell.
#include "../platform.h"
#include "interrupt.h"
#include "segments.h"

enum : uint16_t { keyboardFlags3 = 0x96, enhancedKeyboard = 0x10 };

// The enhanced functions also give the keys of the 101-key keyboard, with
// E0h where the older ones give 0.
static uint8_t keyFunctionBase() {
    loadFs(biosDataSegment);
    return (farByte(keyboardFlags3) & enhancedKeyboard) ? 0x10 : 0x00;
}

Text pollKey() {
    uint8_t base = keyFunctionBase();
    Registers r = callInterrupt(0x16, registersFor(bytePair(static_cast<uint8_t>(base + 1), 0)));
    if (r.flags & zeroFlag) return Text();
    r = callInterrupt(0x16, registersFor(bytePair(base, 0)));
    uint8_t character = lowByte(r.ax);
    uint8_t scanCode = highByte(r.ax);
    if (character == 0xE0 && scanCode != 0) character = 0;
    char key[2] = {static_cast<char>(character), static_cast<char>(scanCode)};
    return Text(key, character == 0 ? 2 : 1);
}

void beep() {
    Registers r = registersFor(0x0E07);
    callInterrupt(0x10, r);
}
