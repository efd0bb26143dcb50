// The 16 colours as the VGA shows them, in text and graphics mode alike,
// 0xRRGGBB by colour number.
#pragma once
#include <stdint.h>

extern const uint32_t vgaRgb[16];
