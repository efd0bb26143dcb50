#include "framebuffer.h"
#include "../platform.h"
#include "../common/cells.h"

uint8_t frameBuffer[graphicsHeight][graphicsWidth];
uint32_t frameRowsChanged[graphicsHeight / 32 + 1];

static void markRow(int32_t y) { frameRowsChanged[y >> 5] |= 1u << (y & 31); }

void clearFrameBuffer() {
    for (auto& line : frameBuffer)
        for (uint8_t& pixel : line) pixel = 0;
    for (int32_t y = 0; y < graphicsHeight; ++y) markRow(y);
}

void drawLine(int x1, int y1, int x2, int y2) {
    if (screenMode() != graphicsMode) runtimeError("internal error");
    LineWalk walk;
    startLine(walk, x1, y1, x2, y2);
    if (!enterScreen(walk)) return;
    uint8_t colour = static_cast<uint8_t>(drawingColour());
    for (; walk.left > 0 && onGraphicsScreen(walk.x, walk.y); stepLine(walk)) {
        frameBuffer[walk.y][walk.x] = colour;
        markRow(walk.y);
    }
}
