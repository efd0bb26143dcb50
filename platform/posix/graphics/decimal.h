// Numbers in the terminal's control sequences.
#pragma once
#include <stdint.h>

#include "../../common/text.h"

void appendDecimal(Text& out, uint32_t value);
