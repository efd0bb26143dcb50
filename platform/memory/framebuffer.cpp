#include "framebuffer.h"
#include "../platform.h"
#include "../common/cells.h"

uint8_t frameBuffer[graphicsHeight][graphicsWidth];
uint32_t frameRowsChanged[graphicsHeight / 32 + 1];

static void markRow(int32_t y) { frameRowsChanged[y >> 5] |= 1u << (y & 31); }

// A line's rows are one unbroken run: it moves at most one row a pixel.
static void markRows(int32_t from, int32_t to) {
    if (from > to) {
        int32_t row = from;
        from = to;
        to = row;
    }
    for (int32_t y = from; y <= to;) {
        if ((y & 31) == 0 && y + 31 <= to) {
            frameRowsChanged[y >> 5] = ~0u;
            y += 32;
        } else {
            markRow(y++);
        }
    }
}

void clearFrameBuffer() {
    for (auto& line : frameBuffer)
        for (uint8_t& pixel : line) pixel = 0;
    markRows(0, graphicsHeight - 1);
}

// The screensaver's lines cost most of its time between frames, so the
// pixels are neither marked nor checked one at a time where that can be
// left out: both coordinates move monotonically, so a line that ends on the
// screen stays on it from where it enters.
void drawLine(int x1, int y1, int x2, int y2) {
    if (screenMode() != graphicsMode) runtimeError("internal error");
    LineWalk walk;
    startLine(walk, x1, y1, x2, y2);
    if (!enterScreen(walk)) return;
    uint8_t colour = static_cast<uint8_t>(drawingColour());
    int32_t firstRow = walk.y, lastRow = walk.y;
    if (onGraphicsScreen(x2, y2)) {
        lastRow = y2;
        for (; walk.left > 0; stepLine(walk)) frameBuffer[walk.y][walk.x] = colour;
    } else {
        for (; walk.left > 0 && onGraphicsScreen(walk.x, walk.y); stepLine(walk)) {
            frameBuffer[walk.y][walk.x] = colour;
            lastRow = walk.y;
        }
    }
    markRows(firstRow, lastRow);
}
