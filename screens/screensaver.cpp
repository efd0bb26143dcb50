// Lines of random colours from (350, 350) until a key is pressed, in
// integers only: a draw r is the 24-bit state over 2^24, so floor(r x 800)
// is (s x 25) >> 19 and floor(r x 15) is (s x 15) >> 24.
#include "screens.h"
#include "../platform/mouse.h"
#include "../platform/platform.h"

static uint32_t screensaverRandom = 0x50000;

void startScreensaverSequence() { screensaverRandom = 0x50000; }

uint32_t screensaverState() { return screensaverRandom; }

uint32_t nextScreensaverRandom() {
    // Only the low 24 bits matter, so the 32-bit wrap-around is harmless.
    screensaverRandom = (screensaverRandom * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    return screensaverRandom;
}

ScreensaverLine nextScreensaverLine() {
    ScreensaverLine line;
    line.x = static_cast<int>((nextScreensaverRandom() * 25u) >> 19) + 1;
    line.y = static_cast<int>((nextScreensaverRandom() * 25u) >> 19) + 1;
    line.colour = static_cast<int>((nextScreensaverRandom() * 15u) >> 24) + 1;
    return line;
}

void drawNextScreensaverLine() {
    ScreensaverLine line = nextScreensaverLine();
    setColour(line.colour);
    drawLine(350, 350, line.x, line.y);
}

void runScreensaver() {
    clearScreen();
    mouseHide();
    setScreenMode(graphicsMode);
    for (;;) {
        drawNextScreensaverLine();
        if (pollKey().length > 0) break;
    }
    setScreenMode(textMode);
    mouseShow();
}
