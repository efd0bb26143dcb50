#include "probe.h"

#include <stdlib.h>
#include <string.h>
#include <term.h>

#include "../common/cells.h"
#include "capabilities.h"
#include "colours.h"
#include "input.h"
#include "output.h"
#include "screen.h"

// The Linux console never has kitty graphics, and the multiplexers take an
// APC string as a title, which would then show the query in a status line;
// inside one $TMUX or $STY is set whatever $TERM says.
static bool mayAnswerKittyQuery() {
    if (getenv("TMUX") != nullptr || getenv("STY") != nullptr) return false;
    const char* name = getenv("TERM");
    if (name == nullptr) return true;
    static const char* const prefixes[] = {"linux", "screen", "tmux"};
    for (const char* prefix : prefixes)
        if (strncmp(name, prefix, strlen(prefix)) == 0) return false;
    return true;
}

// Where only $TERM names screen, the version query tells tmux (which
// answers it) from GNU screen (which does not); its answer comes before the
// attributes'.
static const char versionQuery[] = "\x1b[>0q";

// The probe for the terminal named by $TERM.
static void askGraphicsProbe(Text& out) {
    if (mayAnswerKittyQuery()) appendZeroEnded(out, kittyGraphicsQuery);
    if (terminal.multiplexer == screenByNameOnly) appendZeroEnded(out, versionQuery);
    appendZeroEnded(out, graphicsProbe);
    graphicsAnswers.asked = true;
}

void sendGraphicsProbe() {
    // Before a clear: whatever a terminal that does not know the probe makes
    // of it (prints it, scrolls) goes with the clear, in the same write.
    if (terminalScreenUnknown()) {
        askGraphicsProbe(pendingOutput);
        answerAsked();
        return;
    }
    // Black on black at the top left: a terminal that prints what it does
    // not know shows nothing of it, and row 1 is drawn again after it.
    appendZeroEnded(pendingOutput, tiparm(terminal.cursorAddress, 0, 0));
    appendColourChange(pendingOutput, terminal, colourPair(0, 0), 0, false);
    askGraphicsProbe(pendingOutput);
    flushOutput();
    answerAsked();
    forgetTopRow();
}
