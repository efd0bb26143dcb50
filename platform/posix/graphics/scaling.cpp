#include "scaling.h"

static int within(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

static void mapSources(ImageScale& scale) {
    for (int x = 0; x < scale.width; ++x)
        scale.sourceX[x] = static_cast<uint16_t>((2 * x + 1) * graphicsWidth / (2 * scale.width));
    for (int y = 0; y < scale.height; ++y)
        scale.sourceY[y] = static_cast<uint16_t>((2 * y + 1) * graphicsHeight / (2 * scale.height));
}

void setImageScale(ImageScale& scale, int cellWidth, int cellHeight) {
    scale.cellWidth = within(cellWidth, 1, maxCellWidth);
    scale.cellHeight = within(cellHeight, 1, maxCellHeight);
    scale.width = screenColumns * scale.cellWidth;
    scale.height = screenRows * scale.cellHeight;
    scale.rows = screenRows;
    scale.frameSized = false;
    mapSources(scale);
}

void setFrameSizedImage(ImageScale& scale) {
    scale.cellWidth = graphicsWidth / screenColumns;
    scale.cellHeight = graphicsHeight / screenRows;
    scale.width = graphicsWidth;
    scale.height = graphicsHeight;
    scale.rows = screenRows;
    scale.frameSized = true;
    mapSources(scale);
}

void fitImageToRows(ImageScale& scale, int rows) {
    scale.rows = rows;
    if (scale.frameSized) return;
    scale.height = rows * scale.cellHeight;
    mapSources(scale);
}
