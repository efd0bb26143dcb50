// Which block glyphs the Linux console's font can draw, from the font's
// Unicode map. Debian's Latin console fonts have no half blocks, and the
// console shows a stand-in glyph for what its font lacks.
#pragma once
#include <linux/kd.h>
#include <stddef.h>

#include "graphics/blocks.h"

// Half blocks where the map has both of them, whole cells otherwise.
BlockGlyphs blockGlyphsForMap(const struct unipair* pairs, size_t count);
// The map of the font of the console on fd; half blocks where fd is no console.
BlockGlyphs consoleBlockGlyphs(int fd);
