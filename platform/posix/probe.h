// The graphics probe: asked once, when the first main screen is out (so
// that neither the first screen nor the screensaver waits for its answers).
#pragma once
#include "graphicsanswers.h"

// Sends the probe at the terminal's top left; the top row is then drawn again.
void sendGraphicsProbe();
