// A real terminal emulator (libvterm) that the tests read back cell by
// cell: the code page 437 glyph and the PC colours of each cell.
#pragma once
#include <set>
#include <stdint.h>
#include <string>
#include <utility>

#include <vterm.h>

struct Emulator {
    VTerm* vt;
    VTermScreen* screen;
    bool cursorVisible;
    int mouseMode;  // VTERM_PROP_MOUSE_*
    bool altScreen;
    bool recordDamage;
    std::set<std::pair<int, int>> damaged;  // (row, column), counted from 1
};

// What a cell shows, in the launcher's terms. A colour that is none of the
// 16 PC colours is -1; exactColour says whether it came as the exact VGA RGB.
struct SeenCell {
    uint8_t glyph;
    int foreground;
    int background;
    bool exactColour;
};

void startEmulator(Emulator& emulator, int rows, int columns);
void stopEmulator(Emulator& emulator);
void feedEmulator(Emulator& emulator, const char* bytes, size_t count);
// What the emulator answers to queries, for the program.
std::string emulatorReplies(Emulator& emulator);
void resizeEmulator(Emulator& emulator, int rows, int columns);
// What the emulator sends for a left press at the cell, in the mouse
// reporting mode and encoding in force (nothing when reporting is off).
std::string mousePressReport(Emulator& emulator, int row, int column);

SeenCell seenCell(const Emulator& emulator, int row, int column);  // counted from 1
// The glyphs of a row, columns first to last, as code page 437 bytes.
std::string seenGlyphs(const Emulator& emulator, int row, int first = 1, int last = 80);
void cursorPosition(const Emulator& emulator, int& row, int& column);  // counted from 1
