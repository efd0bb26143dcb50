// The key poll between two of the screensaver's lines is graphics mode's
// turn at the terminal: here, above both, so that neither the input nor
// graphics mode calls up into the other.
#include "../platform.h"
#include "graphicsmode.h"
#include "input.h"

Text pollKey() {
    if (screenMode() != graphicsMode) {
        readTerminalInput();
    } else if (!keyQueued() && graphicsTurnDue()) {
        readTerminalInput();
        if (!keyQueued()) presentGraphics();  // a key ends the drawing: no frame for it
    }
    return takeQueuedKey();
}
