#include "cellmemory.h"

Cell cellMemory[screenRows][screenColumns];

void putCell(int row, int column, uint8_t glyph, uint8_t colour) {
    cellMemory[row - 1][column - 1] = Cell{glyph, colour};
}

Cell cellAt(int row, int column) { return cellMemory[row - 1][column - 1]; }

void fillScreen(uint8_t colour) {
    for (auto& line : cellMemory)
        for (Cell& cell : line) cell = Cell{' ', colour};
}

void scrollRowsUp(uint8_t colour) {
    for (int r = 0; r < screenRows - 2; ++r)
        for (int c = 0; c < screenColumns; ++c) cellMemory[r][c] = cellMemory[r + 1][c];
    for (Cell& cell : cellMemory[screenRows - 2]) cell = Cell{' ', colour};
}
