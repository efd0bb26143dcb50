#include "screens.h"

#include <gtest/gtest.h>

ScreenShot blankScreen(int foreground, int background) {
    ScreenShot shot{};
    for (auto& row : shot.cells)
        for (Cell& cell : row) cell = Cell{' ', colourPair(foreground, background)};
    return shot;
}

void paint(ScreenShot& shot, int row, int column, const std::string& glyphs, int foreground, int background) {
    for (size_t i = 0; i < glyphs.size(); ++i)
        shot.cells[row - 1][column - 1 + i] = Cell{static_cast<uint8_t>(glyphs[i]), colourPair(foreground, background)};
}

void paintRepeated(ScreenShot& shot, int row, int fromColumn, int toColumn, char glyph, int foreground, int background) {
    paint(shot, row, fromColumn, std::string(toColumn - fromColumn + 1, glyph), foreground, background);
}

std::string colourRuns(const ScreenShot& shot, int row) {
    std::string runs;
    int start = 1;
    for (int c = 1; c <= screenColumns; ++c) {
        uint8_t colour = shot.cells[row - 1][c - 1].colour;
        if (c < screenColumns && shot.cells[row - 1][c].colour == colour) continue;
        if (!runs.empty()) runs += ", ";
        runs += std::to_string(start) + "-" + std::to_string(c) + " " + std::to_string(colour & 15) + "/" +
                std::to_string(colour >> 4);
        start = c + 1;
    }
    return runs;
}

void expectRows(const ScreenShot& actual, const ScreenShot& expected, int fromRow, int toRow) {
    for (int row = fromRow; row <= toRow; ++row) {
        EXPECT_EQ(rowText(actual, row), rowText(expected, row)) << "glyphs of row " << row;
        EXPECT_EQ(colourRuns(actual, row), colourRuns(expected, row)) << "colours of row " << row;
    }
}

ScreenShot expectedMainScreen(const MainScreenContent& content) {
    const char topLeft = '\xD6', horizontal = '\xC4', topRight = '\xB7', vertical = '\xBA',
               bottomLeft = '\xD3', bottomRight = '\xBD';
    ScreenShot s = blankScreen(15, 1);
    paint(s, 1, 1, std::string(34, ' ') + "OrvikPOS v3.2" + std::string(33, ' '), 15, 4);
    paint(s, 1, 1, content.time, 15, 4);
    paint(s, 1, 71, content.date, 15, 4);
    paint(s, 2, 1, std::string(31, ' ') + "Keyboard Commands:", 14, 1);
    paint(s, 3, 1, std::string(19, ' ') + "[1-9] - Shortcuts" + std::string(8, ' ') + "[C] - Change a shortcut ", 14, 1);
    paint(s, 4, 1, std::string(13, ' ') + "SHIFT+[1-3] - Open Folder" + std::string(4, ' ') + "[ESC] - Screensaver", 14, 1);
    paint(s, 5, 1, std::string(31, ' ') + "[Q] - Quit to DOS", 14, 1);
    for (int top : {6, 14}) {
        int bottom = top == 6 ? 11 : 16;
        paint(s, top, 1, std::string(1, topLeft) + std::string(78, horizontal) + topRight, 4, 0);
        for (int r = top + 1; r < bottom; ++r) {
            paint(s, r, 1, std::string(1, vertical), 4, 0);
            paint(s, r, 80, std::string(1, vertical), 4, 0);
        }
        paint(s, bottom, 1, std::string(1, bottomLeft) + std::string(78, horizontal) + bottomRight, 4, 0);
    }
    for (int r = 7; r <= 10; ++r) paintRepeated(s, r, 2, 79, ' ', 14, 0);
    paintRepeated(s, 15, 2, 79, ' ', 4, 0);
    paint(s, 6, 30, "Current Folder: " + content.currentFolder, 15, 4);
    const int columns[3] = {2, 27, 52};
    for (int k = 0; k < 9; ++k)
        paint(s, 7 + k / 3, columns[k % 3], std::to_string(k + 1) + " " + content.names[k], 15, 0);
    paint(s, 10, 2, "=|Change A Shortcut|=", 15, 0);
    paint(s, 10, 27, "=|Screensaver|=", 15, 0);
    paint(s, 10, 52, "=|Quit To DOS|=", 15, 0);
    paint(s, 14, 36, "Folders:", 15, 4);
    for (int f = 0; f < 3; ++f) paint(s, 15, columns[f], std::to_string(f + 1) + " " + content.folders[f], 15, 0);
    paint(s, 19, 1, "CURRENT DIRECTORY:", 4, 1);
    paint(s, 20, 1, content.directory, 15, 1);
    return s;
}
