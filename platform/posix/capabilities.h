// What the terminal can do, as terminfo and the environment tell it.
#pragma once
#include "../common/text.h"

#include "graphics/blocks.h"

enum ColourDepth {
    noColours,
    eightColours,    // the bright foregrounds through bold
    sixteenColours,
    palette256,      // the nearest colours of the 6 x 6 x 6 cube and the grey ramp
    directColour,    // the exact VGA colours
};

// The innermost multiplexer the launcher runs in. $TERM alone may name
// screen where neither variable came along (either one reached over ssh):
// tmux then answers the version query, GNU screen does not.
enum Multiplexer { noMultiplexer, gnuScreen, tmuxServer, screenByNameOnly };

struct TerminalCapabilities {
    // Strings from terminfo; nullptr where the terminal has none.
    const char* cursorAddress;  // cup
    const char* attributesOff;  // sgr0
    const char* foreground;     // setaf
    const char* background;     // setab
    const char* bold;
    const char* hideCursor;     // civis
    const char* showCursor;     // cnorm
    const char* clearAll;       // clear
    const char* keypadOn;       // smkx
    const char* keypadOff;      // rmkx
    const char* audibleBell;    // bel
    const char* eraseCells;     // ech, used only where erasing takes the current background (bce)
    const char* normalScreen;   // rmcup
    const char* scrollRegion;   // csr
    const char* insertOff;      // rmir
    const char* autowrapOn;     // smam
    ColourDepth depth;
    bool directThroughTerminfo;  // setaf takes 0xRRGGBB itself
    bool mouseReports;           // xterm mouse reports (kmous)
    Multiplexer multiplexer;
    bool escapeHeldBack;         // GNU screen: with reports on, a lone ESC waits there for the next byte
    int virtualConsole;          // the Linux console's number (its mouse is gpm's), 0 for none
    bool linuxConsole;           // a virtual console, or $TERM names it: no 8-bit controls
    BlockGlyphs blockGlyphs;     // what the screensaver's cells are drawn with
    bool autoMargins;            // am
    bool lateWrap;               // xenl: a write into the last column does not wrap yet
    bool repeatsGlyphs;          // rep in its ECMA-48 form (CSI n b), outside GNU screen
    int height, width;           // the terminal's size now, in cells
    int pixelHeight, pixelWidth;  // the same in pixels where the terminal tells it; 0 otherwise
};

// This run's terminal, loaded once at the start.
extern TerminalCapabilities terminal;

// Loads the capabilities of $TERM; false (with a message on stderr) when
// the terminal cannot show the screen at all.
bool loadCapabilities(TerminalCapabilities& caps, int fd);
// The nearest of the ancestors (their process names, nearest first) that
// is a multiplexer's server, else what the environment tells.
Multiplexer innermostMultiplexer(const char* const* ancestors, size_t count, const char* term, const char* sty,
                                const char* tmux);
// Reads the terminal's size and its console font again (after SIGWINCH, after a command).
void refreshTerminalSize(TerminalCapabilities& caps, int fd);
// Appends a capability string; one the terminal lacks (nullptr) adds nothing.
void appendCapability(Text& out, const char* capability);
