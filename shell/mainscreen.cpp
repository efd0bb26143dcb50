// The main screen, drawn whole on every redraw, and its clock line.
#include "../platform/platform.h"
#include "state.h"

enum { glyphTopLeft = 214, glyphHorizontal = 196, glyphTopRight = 183,
       glyphVertical = 186, glyphBottomLeft = 211, glyphBottomRight = 189 };

static Text spaces(size_t count) { return repeatedByte(' ', count); }

static Text padded(size_t before, const char* text, size_t after) {
    return joinTexts(spaces(before), Text(text), spaces(after));
}

static Text boxRow(int left, int middle, int right) {
    Text row;
    appendByte(row, static_cast<char>(left));
    appendText(row, repeatedByte(static_cast<char>(middle), 78));
    appendByte(row, static_cast<char>(right));
    return row;
}

static void drawBoxRow(int row, int left, int middle, int right) {
    moveCursor(row, 1);
    writeGlyphs(boxRow(left, middle, right), true);
}

static void drawBox(int top, int bottom) {
    drawBoxRow(top, glyphTopLeft, glyphHorizontal, glyphTopRight);
    for (int row = top + 1; row < bottom; ++row) drawBoxRow(row, glyphVertical, ' ', glyphVertical);
    drawBoxRow(bottom, glyphBottomLeft, glyphHorizontal, glyphBottomRight);
}

static const int entryColumns[3] = {2, 27, 52};

static void drawEntry(int row, int column, int number, const Text& name) {
    moveCursor(row, column);
    char label[2] = {static_cast<char>('0' + number), ' '};
    writeText(Text(label, 2), false);
    writeText(name, true);
}

static void drawHelp() {
    setColour(14, 1);
    writeText(padded(31, "Keyboard Commands:", 0), true);
    writeText(joinTexts(padded(19, "[1-9] - Shortcuts", 8), Text("[C] - Change a shortcut "), Text()), true);
    writeText(joinTexts(padded(13, "SHIFT+[1-3] - Open Folder", 4), Text("[ESC] - Screensaver")), true);
    writeText(padded(31, "[Q] - Quit to DOS", 0), true);
}

static void drawShortcutBox() {
    setColour(14, 0);
    for (int row = 7; row <= 10; ++row) {
        moveCursor(row, 2);
        writeText(spaces(78), true);
    }
    setColour(15, 4);
    moveCursor(6, 30);
    writeText(Text("Current Folder: "), false);
    writeText(currentFolder, true);
    setColour(15, 0);
    for (int k = 1; k <= shortcutCount; ++k)
        drawEntry(7 + (k - 1) / 3, entryColumns[(k - 1) % 3], k, shortcutSet.names[k]);
    static const char* const actions[3] = {"=|Change A Shortcut|=", "=|Screensaver|=", "=|Quit To DOS|="};
    for (int a = 0; a < 3; ++a) {
        moveCursor(10, entryColumns[a]);
        writeText(Text(actions[a]), true);
    }
}

static void drawFolderBox() {
    setColour(15, 4);
    moveCursor(14, 36);
    writeText(Text("Folders:"), true);
    setColour(15, 0);
    for (int f = 1; f <= folderCount; ++f)
        drawEntry(15, entryColumns[f - 1], f, folderSettings.folderNames[f]);
}

void drawMainScreen() {
    moveCursor(1, 1);
    setColour(15, 4);
    writeText(padded(34, "OrvikPOS v3.2", 33), true);
    drawHelp();
    setColour(4, 0);
    drawBox(6, 11);
    drawBox(14, 16);
    drawShortcutBox();
    drawFolderBox();
    setColour(15, 1);
    for (int i = 0; i < 3; ++i) writeText(Text(), true);
    setColour(4);
    writeText(Text("CURRENT DIRECTORY:"), true);
    showCurrentDirectory();
    setColour(15);
}

void refreshClockLine() {
    moveCursor(1, 1);
    setColour(15, 4);
    writeText(timeText(), false);
    writeText(Text("  "), true);
    moveCursor(1, 71);
    writeText(dateText(), true);
}
