// The cell screen on the terminal. The system writes cell memory; the
// terminal hears of it only at these points, each of which sends what is
// pending and flushes it:
//   idle                  the screen brought up to date before each pass's
//                         wait, and once it first stands, the graphics probe
//   mouseCall, status     the same at each status query: a held button
//                         redraws pass after pass without an idle moment
//   pollKey               in graphics mode, between two lines: a frame when
//                         the terminal's turn is due (pollkey.cpp)
//   switchDisplayMode     the clear to black, or the images taken away
//   runCommand            the screen and the cursor handed over, then the
//                         terminal's modes; after it, the modes taken back
//   endProgram            the cursor handed over, then the modes restored
//   cursorMoved           before the first clear only: start-up messages
//                         as plain lines
//   beep                  the terminal's bell
// A signal that ends the program resets the modes from its handler.
#pragma once

// Brings the terminal up to date with the cells, the pointer and the cursor.
void presentScreen();
// The terminal's screen is not known any more (a command wrote to it, its size changed).
void forgetTerminalScreen();
// Something of our own was written at the top left: row 1, the cursor and
// the colour are not known any more.
void forgetTopRow();
// The cells are on the terminal (the first clear is past, the terminal is large enough).
bool cellScreenShown();
// The next present clears the terminal's screen first: nothing of it is known.
bool terminalScreenUnknown();
// The notice stands where the cells would: nothing acts but Q and a resize.
bool sizeNoticeShown();
// Puts the terminal's cursor at the console's cursor in the console's
// colours, for what writes to the terminal next.
void handCursorOver();
// The same at the program's end; on a terminal too small for the cells, the
// rows above the cursor as plain lines instead.
void handCursorOverAtEnd();
// The notice on a terminal smaller than 80 x 24, once for each size.
void showSizeNotice();
// Takes in a resize, a stop asked for (the terminal handed over, the stop,
// the terminal taken back) or a continue after a stop; true when any came,
// and with it the terminal's screen is not known any more.
bool followSignals();
// Smaller than 80 x 24: the notice stands in for the cells.
bool terminalTooSmall();
// The cell row at the terminal's top: 1, or 2 on a terminal of 24 rows
// while row 25 is in use.
int firstRowShown();
