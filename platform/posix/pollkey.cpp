// The key poll between two of the screensaver's lines is graphics mode's
// turn at the terminal: here, above both, so that neither the input nor
// graphics mode calls up into the other.
#include "../platform.h"
#include "../../screens/screens.h"
#include "graphicsmode.h"
#include "input.h"
#include "screen.h"

Text pollKey() {
    if (screenMode() != graphicsMode) {
        readTerminalInput();
    } else if (!keyQueued() && graphicsTurnDue()) {
        readTerminalInput();
        if (!keyQueued()) presentGraphics();  // a key ends the drawing: no frame for it
    }
    Text key = takeQueuedKey();
    if (!sizeNoticeShown()) return key;
    // Behind the notice keys are read and dropped, but Q ends the program as
    // the notice says, whatever screen waits behind it.
    if (sameText(key, "Q") || sameText(key, "q")) showExitScreen();
    return Text();
}
