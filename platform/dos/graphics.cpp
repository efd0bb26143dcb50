// VGA mode 12h, 640 x 480 in 16 colours: four planes at A000:0000, one bit
// a pixel, 80 bytes a row. A line is the common walk, its pixels written
// through the graphics controller in write mode 3: set/reset supplies the
// colour to all four planes and the byte written picks the pixels, while
// the read before the write loads the latches that keep the byte's other
// pixels.
#include <stddef.h>
#include "../platform.h"
#include "../common/cells.h"
#include "../common/line.h"
#include "displaymode.h"
#include "interrupt.h"
#include "segments.h"

enum : uint16_t { graphicsController = 0x3CE, bytesPerRow = graphicsWidth / 8 };
enum : uint8_t { setReset = 0, dataRotate = 3, graphicsModeRegister = 5, colourDontCare = 7, bitMask = 8 };
enum : uint8_t { writeMode3 = 0x03, readMode1 = 0x08 };
enum : uint8_t { biosGraphicsMode = 0x12, biosTextMode = 0x03 };

static void setController(uint8_t index, uint8_t value) {
    uint16_t word = bytePair(value, index);
    asm volatile("outw %0, %1" : : "a"(word), "Nd"(graphicsController));
}

static uint8_t biosMode() {
    Registers r = callInterrupt(0x10, registersFor(0x0F00));
    return lowByte(r.ax) & 0x7F;
}

// A command may leave the display in any state: another mode (graphics, 40
// columns, 43 or 50 rows), another active page or CRTC start address, a
// cursor shape, blink off, its own DAC colours or font. The screens need
// 80 x 25 colour text on page 0 in the BIOS's colours and font, and so
// does DOS afterwards. One mode set gives all of that back, on every
// adapter, where a check of each would read registers that the EGA cannot
// give back and compare the 8 KiB of a font; and the main screen is
// cleared and drawn again after a command anyway. Not every BIOS's mode set
// turns blink back on (DOSBox-X's does not), so that is asked for apart.
void resetTextMode() {
    callInterrupt(0x10, registersFor(biosTextMode));
    Registers r = registersFor(0x1003);
    r.bx = 1;
    callInterrupt(0x10, r);
}

void switchDisplayMode(int mode) {
    uint8_t wanted = mode == graphicsMode ? biosGraphicsMode : biosTextMode;
    callInterrupt(0x10, registersFor(wanted));
    if (biosMode() != wanted) runtimeError("the display cannot show the video mode");
    if (wanted == biosTextMode) cursorShown(cursorVisible());
}

// The work of one walk for planarline.S, laid out as it reads it.
struct PlanarWalk {
    uint16_t offset;
    uint8_t mask, unused;
    uint16_t count;
    int16_t error, steady, both, row;
    uint16_t room;
    uint8_t kind;
};
static_assert(offsetof(PlanarWalk, room) == 14 && offsetof(PlanarWalk, kind) == 16, "planarline.S's offsets");
extern "C" PlanarWalk planarWalk;
PlanarWalk planarWalk;
extern "C" void walkPlanarLine();

enum : uint8_t { xMajorRight = 0, xMajorLeft = 1, yMajorRight = 2, yMajorLeft = 3 };
enum : int32_t { longestFastExtent = 8191 };  // twice it fits the 16-bit term

static bool onScreen(int x, int y) { return x >= 0 && x < graphicsWidth && y >= 0 && y < graphicsHeight; }

// A line from a pixel on the screen, walked as the common rasteriser walks
// it (the major axis steps every pixel): the major axis's room on the
// screen is the count, the minor one's is counted as it steps.
static void walkFromScreen(int x1, int y1, int x2, int y2) {
    int16_t dx = static_cast<int16_t>(x2 > x1 ? x2 - x1 : x1 - x2);
    int16_t dy = static_cast<int16_t>(y2 > y1 ? y2 - y1 : y1 - y2);
    bool right = x2 >= x1, down = y2 >= y1;
    int16_t xRoom = static_cast<int16_t>(right ? graphicsWidth - 1 - x1 : x1);
    int16_t yRoom = static_cast<int16_t>(down ? graphicsHeight - 1 - y1 : y1);
    PlanarWalk& w = planarWalk;
    w.offset = static_cast<uint16_t>(y1 * bytesPerRow + (x1 >> 3));
    w.mask = static_cast<uint8_t>(0x80 >> (x1 & 7));
    w.row = down ? bytesPerRow : -bytesPerRow;
    w.both = static_cast<int16_t>(2 * dx - 2 * dy);
    if (dx >= dy) {
        w.kind = right ? xMajorRight : xMajorLeft;
        w.count = static_cast<uint16_t>((dx < xRoom ? dx : xRoom) + 1);
        w.room = static_cast<uint16_t>(yRoom);
        w.error = static_cast<int16_t>(dx - 2 * dy);
        w.steady = static_cast<int16_t>(-2 * dy);
    } else {
        w.kind = right ? yMajorRight : yMajorLeft;
        w.count = static_cast<uint16_t>((dy < yRoom ? dy : yRoom) + 1);
        w.room = static_cast<uint16_t>(xRoom);
        w.error = static_cast<int16_t>(2 * dx - dy);
        w.steady = static_cast<int16_t>(2 * dx);
    }
    walkPlanarLine();
}

// Any other line: the common walk and its clipping, a pixel at a time.
static void walkClipped(int x1, int y1, int x2, int y2) {
    LineWalk walk;
    startLine(walk, x1, y1, x2, y2);
    if (!clipLine(walk)) return;
    loadGs(graphicsVideoSegment);
    for (; walk.left > 0; stepLine(walk)) {
        uint32_t offset = static_cast<uint32_t>(walk.y * bytesPerRow + (walk.x >> 3));
        uint8_t mask = static_cast<uint8_t>(0x80 >> (walk.x & 7));
        asm volatile("andb %1, %%gs:(%0)" : : "r"(offset), "q"(mask) : "memory");
    }
}

static int32_t extent(int a, int b) { return a > b ? static_cast<int32_t>(a) - b : static_cast<int32_t>(b) - a; }

void drawLine(int x1, int y1, int x2, int y2) {
    if (screenMode() != graphicsMode) runtimeError("internal error");
    // Once a line: the colour, write mode 3 and read mode 1 comparing no
    // plane, which both walks rely on.
    setController(setReset, static_cast<uint8_t>(drawingColour()));
    setController(dataRotate, 0);
    setController(bitMask, 0xFF);
    setController(colourDontCare, 0);
    setController(graphicsModeRegister, writeMode3 | readMode1);
    if (onScreen(x1, y1) && extent(x1, x2) <= longestFastExtent && extent(y1, y2) <= longestFastExtent)
        walkFromScreen(x1, y1, x2, y2);
    else
        walkClipped(x1, y1, x2, y2);
    // What the BIOS and other programs expect to find.
    setController(graphicsModeRegister, 0);
    setController(colourDontCare, 0x0F);
}
