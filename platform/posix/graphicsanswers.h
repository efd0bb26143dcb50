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
    bool tmuxVersion;  // the version query was answered by tmux
};

extern GraphicsAnswers graphicsAnswers;

bool probeAnswersAwaited();
// A whole sequence out of the input (its bytes from its ESC on), recorded
// where it is the attributes, the kitty reply or a pixel size.
void takeProbeAnswer(const DecodedInput& decoded, const char* bytes);
