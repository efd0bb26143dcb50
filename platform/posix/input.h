// The keyboard and the mouse reports of the terminal: bytes read as they
// arrive, decoded into a key queue and a queue of mouse reports.
#pragma once
#include <stdint.h>

#include "../common/text.h"

// Reads what has arrived, without waiting, and decodes it.
void readTerminalInput();
bool keyQueued();
// The oldest key decoded and not yet taken; empty when there is none.
Text takeQueuedKey();
// Milliseconds until a waiting partial sequence counts as complete; -1
// when none waits.
int64_t millisecondsToInputPause();
// Keys or mouse reports are waiting to be taken: the next pass must not wait.
bool inputWaiting();
// An answer to a query has been asked for: for a while a lone ESC may be its
// first byte, and waits longer before it is the Escape key.
void answerAsked();
// The terminal has answered every cursor position query in time so far.
bool cursorQueryAnswers();
// After a cursor position query: reads the input until the terminal has
// answered it, or for at most the time given (0: only what has arrived,
// nothing asked); mouse reports are dropped, keys kept. A late answer is
// taken whenever it comes.
void dropMouseReportsUntilCursorReport(int milliseconds);
// The driver's status has been read: the next report may follow.
void mouseStatusTaken();
// After a command: the terminal cannot say which buttons are down.
void releaseMouseButtons();
