// The 640 x 480 picture stretched over the 80 x 25 cells of the screen, in
// image pixels of the terminal's cell size: each image pixel shows the frame
// pixel under its centre, so image pixel (x, y) is frame pixel
// ((2x + 1) * 640 / (2 * width), (2y + 1) * 480 / (2 * height)).
#pragma once
#include <stdint.h>

#include "../../common/cells.h"
#include "../../common/line.h"

enum { maxCellWidth = 64, maxCellHeight = 128 };

// A colour number 0-15 a pixel, as frameBuffer holds them.
typedef uint8_t FramePixels[graphicsHeight][graphicsWidth];
// Every pixel of a frame the terminal is not known to show: no colour.
enum { unknownPixel = 255 };

struct ImageScale {
    int cellWidth, cellHeight;  // image pixels a cell
    int width, height;          // 80 cells wide, 'rows' cells high
    int rows;                   // 25, or the 24 of a terminal that has no more
    bool frameSized;            // the terminal stretches the image over the cells
    uint16_t sourceX[screenColumns * maxCellWidth];
    uint16_t sourceY[screenRows * maxCellHeight];
};

// A cell size outside 1 to the maximum is taken as the nearest limit.
void setImageScale(ImageScale& scale, int cellWidth, int cellHeight);
// The frame's own 640 x 480 pixels, for a terminal that stretches an image
// over the cells itself; the cell size is then only the nearest whole one.
void setFrameSizedImage(ImageScale& scale);
// Over that many rows of cells instead of 25, the cell size kept.
void fitImageToRows(ImageScale& scale, int rows);
