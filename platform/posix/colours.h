// The 16 PC colours on a terminal: the ANSI colour number of each, and the
// nearest or exact colours where the terminal has more than 16.
#pragma once
#include <stdint.h>

#include "capabilities.h"

extern const uint8_t ansiColourOfPc[16];  // 1 blue -> 4, 4 red -> 1, 6 brown -> 3, ...
extern const uint8_t palette256OfPc[16];

// The sequences that change the terminal's colours from 'shown' to
// 'wanted' (bg << 4 | fg); all of them when shownKnown is false.
void appendColourChange(Text& out, const TerminalCapabilities& caps, uint8_t wanted, uint8_t shown,
                        bool shownKnown);
