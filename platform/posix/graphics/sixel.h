// The frame buffer as sixel images for the terminal. Colour register n holds
// VGA colour n; zero bits are transparent, so every pixel is painted by its
// own colour. Each image covers whole cell rows, 80 columns wide, and is
// placed with the cursor at column 1 of its first row: a terminal that
// keeps images by cell then replaces exactly the cells it is given.
#pragma once
#include "../../common/text.h"
#include "scaling.h"

// The whole picture, from the top-left cell.
void encodeSixelFrame(const FramePixels& frame, const ImageScale& scale, Text& out);
// Only the cell rows that show a frame row marked in rowsChanged: one image
// for each run of such rows. Nothing when no row is marked.
void encodeSixelChanges(const FramePixels& frame, const ImageScale& scale, const uint32_t* rowsChanged, Text& out);
// One image from the top-left cell down to the last cell row that shows a
// marked frame row; nothing when no row is marked. For sixel display mode,
// where every image starts at the top left and none scrolls the screen.
void encodeSixelDownToChanges(const FramePixels& frame, const ImageScale& scale, const uint32_t* rowsChanged,
                              Text& out);
