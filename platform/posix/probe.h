// The graphics probe: asked once, with the first main screen (so that
// neither the first screen nor the screensaver waits for its answers).
#pragma once
#include "graphicsanswers.h"

// Asks the probe just before the clear where the next present clears the
// terminal; else at its top left, and the top row is then drawn again.
void sendGraphicsProbe();
