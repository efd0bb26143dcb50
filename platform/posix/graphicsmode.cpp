#include "graphicsmode.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <term.h>
#include <unistd.h>

#include "../memory/framebuffer.h"
#include "../platform.h"
#include "clock.h"
#include "colours.h"
#include "graphics/blocks.h"
#include "graphics/kitty.h"
#include "graphics/scaling.h"
#include "graphics/sixel.h"
#include "input.h"
#include "output.h"
#include "presenter.h"
#include "probe.h"
#include "screen.h"
#include "signals.h"
#include "terminal.h"

enum GraphicsPresenter { kittyImages, sixelImages, blockCells };

// Frames a second: the fan builds up at the lines' pace whatever the frame
// rate, and each frame costs the launcher a look at the whole picture and the
// terminal a redraw of it. Pixels at 20, where 30 cost both half as much
// again. Cells at 15: a frame of them is 80 x 50 coarse patches, nearly half
// of which change from one frame to the next, so 20 looks no smoother, while
// each frame costs a terminal write of some 15 KB and a wake-up for its rest.
enum {
    pixelFrameInterval = 50,  // milliseconds
    cellFrameInterval = 67,
    turnInterval = 100,  // microseconds: often enough to keep a fast terminal fed, rare enough for the lines
    guessedCellWidth = 10,
    guessedCellHeight = 20,
    kittyImageId = 1,
};

// The line loop's pace: that of the DOS program on a PC of its time, a
// 386DX-33 (what the DOS build reaches at DOSBox's 20000 cycles). Drawn at a
// modern processor's full speed the fan turns to noise within one frame and
// costs a whole core; at this pace it builds up over a second or two, as on
// DOS. The lines come in bursts, one before each frame.
static const int64_t linesPerSecond = 8000, mostLinesOwed = linesPerSecond / 10;

// A terminal that knows synchronised updates shows each frame whole.
static const char frameStart[] = "\x1b[?2026h";
static const char frameEnd[] = "\x1b[?2026l";
// Sixel display mode: images at the top left, and one that reaches the
// bottom row does not scroll the screen, as it does where the cursor places
// it. Saved before and restored after where the terminal can, else reset.
static const char sixelDisplayModeOn[] = "\x1b[?80s\x1b[?80h";
static const char sixelDisplayModeOff[] = "\x1b[?80l\x1b[?80r";

static GraphicsPresenter presenter;
static int64_t frameInterval, linesOfAFrame;  // by the presenter
static ImageScale scale;
// The frame as the terminal was last sent it, all unknownPixel where that is
// not known: each frame sends only what differs from it.
static FramePixels shownFrame;
static BlockCounts shownFrameCounts;  // the block presenter's, of shownFrame
static BlockScreen wantedBlocks, shownBlocks;
static bool blocksShown;
static ShownScreen shownCells;
static Text encoded;
static int64_t lastTurn, lastFrame;
static bool framesBegun;
static int64_t linesOwed;
static int64_t linesEarnedUntil;  // microseconds
static bool linesDrawnAhead;      // the next frame's, while this one goes out

static void appendEncoded() {
    if (encoded.length > 0) appendBytes(pendingOutput, encoded.bytes, encoded.length);
}

// Blocks until the answers have told of pixels: the screensaver never waits.
static bool choosePresenter() {
    if (graphicsAnswers.kitty) {
        presenter = kittyImages;
    } else if (graphicsAnswers.complete && graphicsAnswers.sixel) {
        presenter = sixelImages;
    } else if (terminal.depth != noColours) {
        presenter = blockCells;
    } else {
        return false;
    }
    frameInterval = presenter == blockCells ? cellFrameInterval : pixelFrameInterval;
    linesOfAFrame = linesPerSecond * frameInterval / 1000;
    return true;
}

// Sixel pixels are the terminal's own, so the image takes the size of its
// cells: as told, else the text area's or the terminal's pixels over its cells.
static void chooseScale() {
    if (presenter == kittyImages) {
        setFrameSizedImage(scale);  // the terminal stretches it over the 80 x 25 cells
        return;
    }
    int width = guessedCellWidth, height = guessedCellHeight;
    if (graphicsAnswers.cellWidth > 0 && graphicsAnswers.cellHeight > 0) {
        width = graphicsAnswers.cellWidth;
        height = graphicsAnswers.cellHeight;
    } else if (graphicsAnswers.areaWidth > 0 && graphicsAnswers.areaHeight > 0) {
        width = graphicsAnswers.areaWidth / terminal.width;
        height = graphicsAnswers.areaHeight / terminal.height;
    } else if (terminal.pixelWidth > 0 && terminal.pixelHeight > 0) {
        width = terminal.pixelWidth / terminal.width;
        height = terminal.pixelHeight / terminal.height;
    }
    setImageScale(scale, width, height);
}

static void markAllRows() { memset(frameRowsChanged, 0xFF, sizeof frameRowsChanged); }

static bool anyRowChanged() {
    for (uint32_t bits : frameRowsChanged)
        if (bits != 0) return true;
    return false;
}

// Also after a resize: on 24 rows the picture is drawn in those.
static void clearToBlack() {
    fitImageToRows(scale, terminal.height >= screenRows ? screenRows : screenRows - 1);
    forgetShownScreen(shownCells);
    appendCapability(pendingOutput, terminal.attributesOff);
    appendColourChange(pendingOutput, terminal, colourPair(0, 0), 0, false);
    appendCapability(pendingOutput, terminal.clearAll);
    appendCapability(pendingOutput, terminal.hideCursor);
    shownCells.mustClear = false;
    shownCells.colourKnown = terminal.depth != noColours;
    shownCells.colour = colourPair(0, 0);
    shownCells.cursorShown = 0;
    blocksShown = false;
    memset(shownFrame, unknownPixel, sizeof shownFrame);
    markAllRows();
}

// Clears the terminal to black (asking the probe first if the first main
// screen never came to ask it: its answers then serve the next run); a terminal
// that can show neither pixels nor coloured blocks is a run-time error.
static void enterGraphicsMode() {
    if (!graphicsAnswers.asked) sendGraphicsProbe();  // the answers serve the next run
    if (!choosePresenter()) runtimeError("the terminal can show neither graphics nor colours");
    chooseScale();
    clearFrameBuffer();
    clearToBlack();
    if (presenter == sixelImages) {
        appendZeroEnded(pendingOutput, sixelDisplayModeOn);
        keepGraphicsModes(sixelDisplayModeOn, sixelDisplayModeOff);
    }
    lastTurn = 0;
    framesBegun = false;
    linesOwed = linesOfAFrame;  // the first frame already shows lines, and the clear goes out with it
    linesEarnedUntil = monotonicMicroseconds();
    linesDrawnAhead = false;
}

// Sends the frame on its way whole and takes the images away; the text
// screen is then drawn afresh.
static void leaveGraphicsMode() {
    flushOutput();  // a frame cut short would swallow what follows it
    if (presenter == kittyImages) {
        clearText(encoded);
        encodeKittyDelete(kittyImageId, encoded);
        appendEncoded();
    }
    if (presenter == sixelImages) {
        appendZeroEnded(pendingOutput, sixelDisplayModeOff);
        keepGraphicsModes(nullptr, nullptr);
    }
    forgetTerminalScreen();
    flushOutput();
}

static void encodeFrame() {
    clearText(encoded);
    switch (presenter) {
    case kittyImages:
        encodeKittyChanges(frameBuffer, shownFrame, scale, kittyImageId, encoded);
        break;
    case sixelImages:
        encodeSixelChanges(frameBuffer, shownFrame, scale, encoded);
        break;
    case blockCells:
        presentBlocks(frameBuffer, shownFrame, terminal.blockGlyphs, terminal.depth >= sixteenColours ? 16 : 8,
                      scale.rows, shownFrameCounts, wantedBlocks);
        presentBlockCells(wantedBlocks, shownBlocks, blocksShown, shownCells, terminal, pendingOutput);
        break;
    }
    appendEncoded();
    if (presenter != blockCells) memcpy(shownFrame, frameBuffer, sizeof shownFrame);  // blocks bring it up themselves
}

// The next frame, when the one before is out and the frame interval has passed.
static void startFrameWhenDue() {
    if (framesBegun && !writeOutputWithoutWaiting()) return;
    if (terminalTooSmall()) {
        showSizeNotice();  // until the size comes back, when the whole frame follows
        writeOutputWithoutWaiting();
        return;
    }
    int64_t now = monotonicMilliseconds();
    if (framesBegun && now - lastFrame < frameInterval) return;
    if (!anyRowChanged()) return;
    framesBegun = true;
    lastFrame = now;
    linesDrawnAhead = false;
    appendZeroEnded(pendingOutput, frameStart);
    encodeFrame();
    appendZeroEnded(pendingOutput, frameEnd);
    memset(frameRowsChanged, 0, sizeof frameRowsChanged);
    writeOutputWithoutWaiting();
}

// The lines of the time since the last ones were earned; a long stop
// (Ctrl-Z, a busy machine) is not made up for.
static void earnLines(int64_t now) {
    int64_t earned = (now - linesEarnedUntil) * linesPerSecond / 1000000;
    if (earned <= 0) return;
    linesEarnedUntil += earned * 1000000 / linesPerSecond;
    linesOwed = linesOwed + earned < mostLinesOwed ? linesOwed + earned : mostLinesOwed;
}

// A frame larger than the terminal takes at once (a pseudo-terminal about
// 9 KB) would need a wake-up for its rest, which costs more than its lines:
// the next frame's lines are drawn in the meantime, earned ahead of their
// time, once a frame. They would show in the next frame all the same.
static bool drawNextLinesAhead() {
    if (pendingOutput.length == 0 || linesDrawnAhead) return false;
    linesDrawnAhead = true;
    linesEarnedUntil += frameInterval * 1000;
    linesOwed += linesOfAFrame;
    return true;
}

// Between bursts: the frame goes out, then a wait for input (a key ends the
// screensaver at once), a signal, room for the rest of the frame, or the
// next frame's time, whichever comes first.
static void pauseForNextBurst() {
    if (followSignals()) clearToBlack();
    startFrameWhenDue();
    if (drawNextLinesAhead()) return;
    int64_t now = monotonicMicroseconds();
    int64_t wake = (lastFrame + frameInterval) * 1000;
    if (wake < now + 1000) wake = now + frameInterval * 1000;
    int64_t timeout = (wake - now + 999) / 1000;
    int64_t pause = millisecondsToInputPause();
    if (pause >= 0 && pause < timeout) timeout = pause;
    struct pollfd watched[3] = {{STDIN_FILENO, POLLIN, 0},
                                {STDOUT_FILENO, static_cast<short>(pendingOutput.length == 0 ? 0 : POLLOUT), 0},
                                {wakeupDescriptor(), POLLIN, 0}};
    int ready = poll(watched, 3, static_cast<int>(timeout));  // without a wake-up pipe poll leaves out fd -1
    if (ready < 0 && errno != EINTR) return;
    if (ready > 0 && (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL))) endProgram();  // the terminal is gone
    drainWakeups();  // the signal itself is taken by the next frame
    earnLines(monotonicMicroseconds());
}

// A turn at the end of each burst; within one only while a frame is still
// going out. A burst is over within a millisecond, and the pause after it
// wakes for a key at once, so a key needs no turn of its own: each would
// cost a read of the terminal.
bool graphicsTurnDue() {
    if (--linesOwed <= 0) {
        earnLines(monotonicMicroseconds());
        if (linesOwed <= 0) pauseForNextBurst();
        lastTurn = monotonicMicroseconds();
        return true;
    }
    if (pendingOutput.length == 0) return false;
    int64_t now = monotonicMicroseconds();
    if (now - lastTurn < turnInterval) return false;
    lastTurn = now;
    return true;
}

void presentGraphics() {
    if (followSignals()) clearToBlack();
    if (framesBegun) writeOutputWithoutWaiting();
}

void switchDisplayMode(int mode) {
    if (mode == graphicsMode) {
        enterGraphicsMode();
    } else {
        leaveGraphicsMode();
    }
}
