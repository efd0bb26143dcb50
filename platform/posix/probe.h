// The terminal's answers to the graphics probe: asked once, when the first
// main screen is out (so that neither the first screen nor the screensaver
// waits for them), and remembered for the rest of the run. Answers are taken
// out of the input wherever they arrive, late ones included, so that none of
// them becomes a key.
#pragma once
#include <stddef.h>
#include <string>

#include "graphics/replies.h"

struct GraphicsAnswers {
    bool asked;
    bool complete;  // the attributes have answered, and they answer last
    bool sixel;
    bool kitty;
    int cellWidth, cellHeight;  // pixels; 0 where not told
    int areaWidth, areaHeight;  // the text area's pixels; 0 where not told
};

extern GraphicsAnswers graphicsAnswers;

// Appends the probe for the terminal named by $TERM.
void askGraphicsProbe(std::string& out);
// Sends the probe at the terminal's top left; the top row is then drawn again.
void sendGraphicsProbe();
bool probeAnswersAwaited();
// An answer at the start of the bytes is recorded and accepted with its
// length; incomplete while one may still be coming; otherwise rejected.
ReplyScan takeProbeAnswer(const char* bytes, size_t count);
