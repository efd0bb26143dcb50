// Whole screens built from a layout and compared row by row, glyphs and colours.
#pragma once
#include <string>

#include "virtual/virtualplatform.h"

ScreenShot blankScreen(int foreground, int background);
void paint(ScreenShot& shot, int row, int column, const std::string& glyphs, int foreground, int background);
void paintRepeated(ScreenShot& shot, int row, int fromColumn, int toColumn, char glyph, int foreground, int background);
// "1-8 15/4, 9-80 15/1": the colour runs of a row.
std::string colourRuns(const ScreenShot& shot, int row);
// A gtest failure for each row whose glyphs or colours differ.
void expectRows(const ScreenShot& actual, const ScreenShot& expected, int fromRow, int toRow);

// The main screen as its layout table gives it, for names that fit their places.
struct MainScreenContent {
    std::string names[9];
    std::string folders[3];
    std::string currentFolder;
    std::string directory;
    std::string time = "12:34:56";
    std::string date = "06-15-1995";
};
ScreenShot expectedMainScreen(const MainScreenContent& content);
