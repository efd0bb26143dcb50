// The colours of graphics mode as the VGA shows them, 0xRRGGBB by colour number.
#pragma once
#include <stdint.h>

extern const uint32_t vgaRgb[16];
