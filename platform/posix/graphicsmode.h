// Graphics mode on a terminal: the frame buffer shown as kitty or sixel
// images or as block characters, a frame at a time at a bounded rate, the
// lines going into the frame buffer at a fixed pace in bursts between frames.
#pragma once

// Called once a pass of the line loop: true at most every 100 microseconds,
// the terminal's turn between two lines; when the burst's lines are drawn,
// sends the frame and pauses until input arrives or the next burst is due.
bool graphicsTurnDue();
// Writes what the terminal takes of the frame on its way; the next frame
// starts when a burst of lines is drawn.
void presentGraphics();
