// The 640 x 480 x 16 picture of graphics mode, for the targets without
// VGA planes: one colour number a byte.
#pragma once
#include <stdint.h>
#include "../common/line.h"

extern uint8_t frameBuffer[graphicsHeight][graphicsWidth];
// One bit a row drawn into; a presenter clears the bits it has shown.
extern uint32_t frameRowsChanged[graphicsHeight / 32 + 1];
void clearFrameBuffer();
