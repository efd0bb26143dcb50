// VGA mode 12h, 640 x 480 in 16 colours: four planes at A000:0000, one bit
// a pixel, 80 bytes a row. A line is the common walk, its pixels written
// through the graphics controller: set/reset supplies the colour to all
// four planes and the bit mask picks the pixels of a byte, while the read
// before the write loads the latches that keep the byte's other pixels.
#include "../platform.h"
#include "../common/cells.h"
#include "../common/line.h"
#include "displaymode.h"
#include "interrupt.h"
#include "segments.h"

enum : uint16_t { graphicsController = 0x3CE, bytesPerRow = graphicsWidth / 8 };
enum : uint8_t { setReset = 0, enableSetReset = 1, dataRotate = 3, graphicsModeRegister = 5, bitMask = 8 };
enum : uint8_t { biosGraphicsMode = 0x12, biosTextMode = 0x03 };
enum : uint16_t { biosLastRow = 0x84 };

static void setController(uint8_t index, uint8_t value) {
    uint16_t word = bytePair(value, index);
    asm volatile("outw %0, %1" : : "a"(word), "Nd"(graphicsController));
}

static uint8_t biosMode() {
    Registers r = callInterrupt(0x10, registersFor(0x0F00));
    return lowByte(r.ax) & 0x7F;
}

// A command may leave another mode (graphics, 40 columns, 43 or 50 rows);
// the screens need 80 x 25 colour text, which a mode set also clears.
void keepTextMode() {
    Registers r = callInterrupt(0x10, registersFor(0x0F00));
    loadFs(biosDataSegment);
    uint8_t lastRow = farByte(biosLastRow);  // 0 on adapters before the EGA
    bool textShown = (lowByte(r.ax) & 0x7F) == biosTextMode && highByte(r.ax) == screenColumns &&
                     (lastRow == 0 || lastRow == screenRows - 1);
    if (!textShown) callInterrupt(0x10, registersFor(biosTextMode));
}

void switchDisplayMode(int mode) {
    uint8_t wanted = mode == graphicsMode ? biosGraphicsMode : biosTextMode;
    callInterrupt(0x10, registersFor(wanted));
    if (biosMode() != wanted) runtimeError();
    if (wanted == biosTextMode) cursorShown(cursorVisible());
}

// Writes the pixels of one byte, those under the mask, in the set/reset colour.
static void writeByte(uint16_t offset, uint8_t mask) {
    setController(bitMask, mask);
    asm volatile("orb %%al, %%gs:(%0)" : : "r"(static_cast<uint32_t>(offset)), "a"(0xFF) : "memory");
}

void drawLine(int x1, int y1, int x2, int y2) {
    if (screenMode() != graphicsMode) runtimeError();
    LineWalk walk;
    startLine(walk, x1, y1, x2, y2);
    if (!clipLine(walk)) return;
    loadGs(graphicsVideoSegment);
    setController(setReset, static_cast<uint8_t>(drawingColour()));
    setController(enableSetReset, 0x0F);
    setController(dataRotate, 0);
    setController(graphicsModeRegister, 0);
    // Neighbours in one byte of one row go out together: on a real VGA each
    // port write and each read-modify-write of the frame buffer is a bus cycle.
    uint16_t pending = static_cast<uint16_t>(walk.y * bytesPerRow + (walk.x >> 3));
    uint8_t mask = 0;
    for (; walk.left > 0; stepLine(walk)) {
        uint16_t offset = static_cast<uint16_t>(walk.y * bytesPerRow + (walk.x >> 3));
        if (offset != pending) {
            writeByte(pending, mask);
            pending = offset;
            mask = 0;
        }
        mask |= static_cast<uint8_t>(0x80 >> (walk.x & 7));
    }
    writeByte(pending, mask);
    // What the BIOS and other programs expect to find.
    setController(enableSetReset, 0);
    setController(bitMask, 0xFF);
}
