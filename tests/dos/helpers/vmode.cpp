// VMODE how: leaves the display as a game or a tool of the period may:
//   13  mode 13h (320 x 200 graphics)      1  mode 1 (40 x 25 text)
//   50  80 x 50 text (mode 3, 8 x 8 font)  P  display page 1 active
//   S   the CRTC's start address moved     B  blink off (16 background colours)
//   D   DAC colour 1 (blue) made red        F  a font of its own (A a solid block)
// VMODE ? file: writes the display as it stands, one line:
//   mode columns rows page=P start=S blink=B blue=R,G,B font=rom|own
#include "helper.h"
#include "../../../platform/dos/runtime.h"
#include "../../../platform/dos/segments.h"
#include "../../../shell/shell.h"

enum : uint16_t { crtcIndex = 0x3D4, inputStatus = 0x3DA, attributeIndex = 0x3C0, attributeRead = 0x3C1 };
enum : uint16_t { sequencer = 0x3C4, graphicsController = 0x3CE, dacReadIndex = 0x3C7, dacData = 0x3C9 };
enum : uint8_t { glyphA = 'A', glyphBytes = 16 };

static void setMode(uint8_t mode) { callInterrupt(0x10, registersFor(mode)); }

static void out(uint16_t port, uint8_t value) { asm volatile("outb %0, %1" : : "a"(value), "Nd"(port)); }
static uint8_t in(uint16_t port) {
    uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}
static void outPair(uint16_t port, uint8_t index, uint8_t value) {
    out(port, index);
    out(static_cast<uint16_t>(port + 1), value);
}
static uint8_t inPair(uint16_t port, uint8_t index) {
    out(port, index);
    return in(static_cast<uint16_t>(port + 1));
}

static char report[96];
static size_t used = 0;

static void put(const char* text) {
    while (*text != 0 && used < sizeof report) report[used++] = *text++;
}

static void putNumber(unsigned value) {
    char digits[6];
    int count = 0;
    do digits[count++] = static_cast<char>('0' + value % 10);
    while ((value /= 10) != 0);
    while (count > 0 && used < sizeof report) report[used++] = digits[--count];
}

// Bit 3 of the attribute controller's mode register; the read of the
// input status register first sets the controller to take an index.
static bool blinkOn() {
    in(inputStatus);
    out(attributeIndex, 0x30);  // the mode register, the display kept on
    uint8_t mode = in(attributeRead);
    in(inputStatus);
    out(attributeIndex, 0x20);
    return (mode & 0x08) != 0;
}

// The glyph of A in plane 2, where the text modes keep the font, read with
// the planes mapped as for a font load, then the text mapping again.
static bool romFont() {
    Registers r = registersFor(0x1130);
    r.bx = 0x0600;  // the ROM's 8 x 16 font
    r = callInterrupt(0x10, r);
    outPair(sequencer, 2, 0x04);
    outPair(sequencer, 4, 0x07);
    outPair(graphicsController, 4, 0x02);
    outPair(graphicsController, 5, 0x00);
    outPair(graphicsController, 6, 0x04);
    bool same = true;
    for (uint16_t i = 0; i < glyphBytes; ++i) {
        loadFs(graphicsVideoSegment);
        uint8_t loaded = farByte(static_cast<uint16_t>(glyphA * 32 + i));
        loadFs(r.es);
        if (loaded != farByte(static_cast<uint16_t>(r.bp + glyphA * glyphBytes + i))) same = false;
    }
    outPair(sequencer, 2, 0x03);
    outPair(sequencer, 4, 0x03);
    outPair(graphicsController, 4, 0x00);
    outPair(graphicsController, 5, 0x10);
    outPair(graphicsController, 6, 0x0E);
    return same;
}

static void writeReport(const char* name) {
    Registers r = callInterrupt(0x10, registersFor(0x0F00));
    loadFs(biosDataSegment);
    putNumber(lowByte(r.ax) & 0x7F);
    put(" ");
    putNumber(highByte(r.ax));
    put(" ");
    putNumber(farByte(0x84) + 1u);
    put(" page=");
    putNumber(farByte(0x62));
    put(" start=");
    putNumber(static_cast<unsigned>(inPair(crtcIndex, 0x0C)) << 8 | inPair(crtcIndex, 0x0D));
    put(blinkOn() ? " blink=1" : " blink=0");
    put(" blue=");
    out(dacReadIndex, 1);
    for (int i = 0; i < 3; ++i) {
        if (i > 0) put(",");
        putNumber(in(dacData));
    }
    put(romFont() ? " font=rom" : " font=own");
    if (!writeWholeFile(name, programSegment(), nearAddress(report), static_cast<uint16_t>(used)))
        failWith("VMODE: cannot write the file\r\n$");
}

static uint8_t solidGlyph[glyphBytes];

static void leave(const char* how) {
    Registers r = registersFor(0);
    switch (how[0]) {
    case '1':
        setMode(how[1] == '3' ? 0x13 : 0x01);
        return;
    case '5':
        setMode(0x03);
        callInterrupt(0x10, registersFor(0x1112));
        return;
    case 'P': callInterrupt(0x10, registersFor(0x0501)); return;
    case 'S': outPair(crtcIndex, 0x0C, 0x01); return;
    case 'B':
        r = registersFor(0x1003);
        r.bx = 0;
        callInterrupt(0x10, r);
        return;
    case 'D':
        r = registersFor(0x1010);
        r.bx = 1;
        r.dx = 0x3F00;
        callInterrupt(0x10, r);
        return;
    case 'F':
        for (uint8_t& row : solidGlyph) row = 0xFF;
        r = registersFor(0x1100);
        r.bx = glyphBytes << 8;
        r.cx = 1;
        r.dx = glyphA;
        r.bp = nearAddress(solidGlyph);
        callInterrupt(0x10, r);
        return;
    }
    failWith("VMODE: usage VMODE 13|1|50|P|S|B|D|F, or VMODE ? file\r\n$");
}

void startUp() {
    const char* tail = commandTail();
    if (tail[0] == '?') {
        const char* name = tail + 1;
        while (*name == ' ') ++name;
        writeReport(name);
    } else {
        leave(tail);
    }
    exitToDos(0);
}
