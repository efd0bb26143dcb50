// The frame buffer as sixel images for the terminal. Colour register n holds
// VGA colour n; zero bits are transparent, so every pixel is painted by its
// own colour. Each image covers whole cell rows, 80 columns wide, and is
// placed with the cursor at column 1 of its first row: a terminal that
// keeps images by cell then replaces exactly the cells it is given.
#pragma once
#include "../../common/text.h"
#include "scaling.h"

// One image of the cell rows from firstRow (counted from 0) on.
void appendSixelImage(const FramePixels& frame, const ImageScale& scale, int firstRow, int rowCount, Text& out);
// One image from the top-left cell down to the last cell row that shows a
// marked frame row; nothing when no row is marked. For sixel display mode,
// where every image starts at the top left and none scrolls the screen.
void encodeSixelDownToChanges(const FramePixels& frame, const ImageScale& scale, const uint32_t* rowsChanged,
                              Text& out);
