// The terminal's answers to the graphics probe, remembered for the rest of
// the run. They are taken out of the input wherever they arrive, late ones
// included, so that none of them becomes a key.
#pragma once
#include <stddef.h>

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

bool probeAnswersAwaited();
// An answer at the start of the bytes is recorded and accepted with its
// length; incomplete while one may still be coming; otherwise rejected.
ReplyScan takeProbeAnswer(const char* bytes, size_t count);
