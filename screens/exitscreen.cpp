// The two screens that end the program.
#include "screens.h"
#include "../platform/mouse.h"
#include "../platform/platform.h"

// The build gives the addresses (contact.cmake).
static const char* const contactEmailAddress = ORVIK_CONTACT_EMAIL;
static const char* const contactWebAddress = ORVIK_CONTACT_WEB;

static void writeLine(const Text& text) { writeText(text, true); }

void showExitScreen() {
    setColour(7, 0);
    clearScreen();
    setColour(15, 4);
    writeLine(joinTexts(repeatedByte(' ', 25), Text("Orvik Professional OS v3.2"), repeatedByte(' ', 29)));
    setColour(15, 0);
    writeLine(Text());
    writeLine(Text(" This program was written to be a simple GUI for old DOS based systems"));
    writeLine(Text(" that can't run Windows.  If you would like a copy of the source, please"));
    writeLine(joinTexts(Text(" contact the creator through "), Text(contactWebAddress)));
    setColour(15, 4);
    writeLine(repeatedByte(' ', 80));
    setColour(7, 0);
    setCursorVisible(true);
    endProgram();
}

void errorTrap() {
    mouseHide();
    if (screenMode() != textMode) setScreenMode(textMode);
    setColour(7, 0);
    clearScreen();
    setCursorVisible(true);
    writeLine(Text("Something horribly wrong happened, something that I did NOT expect."));
    writeLine(joinTexts(Text("Please send an e-mail to "), Text(contactEmailAddress), Text(" describing what happened.")));
    for (;;) {
        if (pollKey().length > 0) break;
        idle();
    }
    showExitScreen();
}
