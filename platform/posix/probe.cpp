#include "probe.h"

#include <stdlib.h>
#include <string.h>
#include <term.h>

#include "../common/cells.h"
#include "colours.h"
#include "output.h"
#include "screen.h"
#include "terminal.h"

GraphicsAnswers graphicsAnswers;

// The Linux console never has kitty graphics, and the multiplexers take an
// APC string as a title, which would then show the query in a status line;
// inside one $TMUX or $STY is set whatever $TERM says.
static bool mayAnswerKittyQuery() {
    if (getenv("TMUX") != nullptr || getenv("STY") != nullptr) return false;
    const char* name = getenv("TERM");
    if (name == nullptr) return true;
    for (const char* prefix : {"linux", "screen", "tmux"})
        if (strncmp(name, prefix, strlen(prefix)) == 0) return false;
    return true;
}

void askGraphicsProbe(std::string& out) {
    if (mayAnswerKittyQuery()) out += kittyGraphicsQuery;
    out += graphicsProbe;
    graphicsAnswers.asked = true;
}

void sendGraphicsProbe() {
    // Black on black at the top left: a terminal that prints what it does
    // not know shows nothing of it, and row 1 is drawn again after it.
    pendingOutput += tiparm(terminal.cursorAddress, 0, 0);
    appendColourChange(pendingOutput, terminal, colourPair(0, 0), 0, false);
    askGraphicsProbe(pendingOutput);
    flushOutput();
    forgetTopRow();
}

bool probeAnswersAwaited() { return graphicsAnswers.asked && !graphicsAnswers.complete; }

static bool incomplete(const ReplyScan& scan) { return scan.status == replyIncomplete; }

ReplyScan takeProbeAnswer(const char* bytes, size_t count) {
    DeviceAttributesReply attributes = readDeviceAttributes(bytes, count);
    if (attributes.scan.status == replyAccepted) {
        graphicsAnswers.sixel = attributes.sixel;
        graphicsAnswers.complete = true;
        return attributes.scan;
    }
    KittyGraphicsReply kitty = readKittyGraphicsReply(bytes, count);
    if (kitty.scan.status == replyAccepted) {
        graphicsAnswers.kitty = kitty.ok && kitty.imageId == probeImageId;
        return kitty.scan;
    }
    PixelSizeReply size = readPixelSize(bytes, count);
    if (size.scan.status == replyAccepted) {
        if (size.kind == cellPixels) {
            graphicsAnswers.cellWidth = size.width;
            graphicsAnswers.cellHeight = size.height;
        } else {
            graphicsAnswers.areaWidth = size.width;
            graphicsAnswers.areaHeight = size.height;
        }
        return size.scan;
    }
    GraphicsAttributeReply attribute = readGraphicsAttribute(bytes, count);
    if (attribute.scan.status == replyAccepted) return attribute.scan;
    bool waiting = incomplete(attributes.scan) || incomplete(kitty.scan) || incomplete(size.scan) ||
                   incomplete(attribute.scan);
    return ReplyScan{waiting ? replyIncomplete : replyRejected, 0};
}
