// Graphics mode on a terminal: the frame buffer shown as kitty or sixel
// images or as block characters, a frame at a time at a bounded rate while
// the lines go into the frame buffer at full speed.
#pragma once

// Probes the terminal the first time, then clears it to black; a terminal
// that can show neither pixels nor coloured blocks is a run-time error.
void enterGraphicsMode();
// Sends the frame on its way whole and takes the images away; the text
// screen is then drawn afresh.
void leaveGraphicsMode();
// True at most every 100 microseconds: the terminal's turn between two lines.
bool graphicsTurnDue();
// Writes what the terminal takes of the frame on its way; when that is out,
// the frame interval has passed and rows have changed, starts the next one.
void presentGraphics();
