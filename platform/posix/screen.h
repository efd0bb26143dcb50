// The cell screen on the terminal.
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
// Puts the terminal's cursor at the console's cursor in the console's
// colours, for what writes to the terminal next.
void handCursorOver();
// The same at the program's end; on a terminal too small for the cells, the
// rows above the cursor as plain lines instead.
void handCursorOverAtEnd();
// The notice on a terminal smaller than the cells, once for each size.
void showSizeNotice();
// Takes in a resize or a continue after a stop; true when either came, and
// with it the terminal's screen is not known any more.
bool followSignals();
bool terminalTooSmall();
