#include "framebuffer.h"
#include "../platform.h"
#include "../common/cells.h"

uint8_t frameBuffer[graphicsHeight][graphicsWidth];
uint32_t frameRowsChanged[graphicsHeight / 32 + 1];

// A line's rows are one unbroken run: it moves at most one row a pixel.
// Marked a word of rows at a time.
static void markRows(int32_t from, int32_t to) {
    if (from > to) {
        int32_t row = from;
        from = to;
        to = row;
    }
    for (int32_t word = from >> 5; word <= to >> 5; ++word) {
        int32_t first = word << 5 > from ? 0 : from & 31, last = (word << 5) + 31 < to ? 31 : to & 31;
        frameRowsChanged[word] |= (~0u >> (31 - last)) & (~0u << first);
    }
}

void clearFrameBuffer() {
    for (auto& line : frameBuffer)
        for (uint8_t& pixel : line) pixel = 0;
    markRows(0, graphicsHeight - 1);
}

enum : int32_t { farthestFastEnd = 1 << 28 };  // twice an extent stays within 32 bits

// A line from a pixel on the screen, walked as the common walk walks it
// (the major axis steps every pixel, the minor one when the decision term
// is negative): the major axis's room on the screen bounds the count and
// the minor one's is counted as it steps, so no pixel is checked and the
// walk never leaves the buffer. The term's step is picked without a branch,
// which the fan's many slopes would mispredict.
static void walkFromScreen(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
    int32_t dx = x2 > x1 ? x2 - x1 : x1 - x2, dy = y2 > y1 ? y2 - y1 : y1 - y2;
    bool right = x2 >= x1, down = y2 >= y1, xMajor = dx >= dy;
    int32_t xRoom = right ? graphicsWidth - 1 - x1 : x1, yRoom = down ? graphicsHeight - 1 - y1 : y1;
    int32_t column = right ? 1 : -1, row = down ? graphicsWidth : -graphicsWidth;
    int32_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx, majorRoom = xMajor ? xRoom : yRoom;
    int32_t room = xMajor ? yRoom : xRoom, majorStep = xMajor ? column : row, minorStep = xMajor ? row : column;
    int32_t count = (major < majorRoom ? major : majorRoom) + 1;
    int32_t term = major - 2 * minor, steady = -2 * minor, extra = 2 * major;
    uint8_t* pixel = &frameBuffer[y1][x1];
    for (;;) {
        *pixel = colour;
        if (--count == 0) break;
        int32_t minorSteps = term >> 31;  // all ones where the minor axis steps
        room += minorSteps;
        if (room < 0) break;
        term += steady + (extra & minorSteps);
        pixel += majorStep + (minorStep & minorSteps);
    }
    markRows(y1, static_cast<int32_t>((pixel - &frameBuffer[0][0]) / graphicsWidth));
}

// Any other line: the common walk and its clipping, a pixel at a time.
static void walkClipped(int x1, int y1, int x2, int y2, uint8_t colour) {
    LineWalk walk;
    startLine(walk, x1, y1, x2, y2);
    if (!clipLine(walk)) return;
    int32_t firstRow = walk.y, lastRow = walk.y;
    for (; walk.left > 0; stepLine(walk)) {
        frameBuffer[walk.y][walk.x] = colour;
        lastRow = walk.y;
    }
    markRows(firstRow, lastRow);
}

static bool nearTheScreen(int x, int y) {
    return x > -farthestFastEnd && x < farthestFastEnd && y > -farthestFastEnd && y < farthestFastEnd;
}

void drawLine(int x1, int y1, int x2, int y2) {
    if (screenMode() != graphicsMode) runtimeError("internal error");
    uint8_t colour = static_cast<uint8_t>(drawingColour());
    if (onGraphicsScreen(x1, y1) && nearTheScreen(x2, y2))
        walkFromScreen(x1, y1, x2, y2, colour);
    else
        walkClipped(x1, y1, x2, y2, colour);
}
