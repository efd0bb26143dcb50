#include "terminal.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include "gpm.h"
#include "input.h"
#include "output.h"

static struct termios savedModes, rawModes;
static bool modesSaved = false;
// What a signal handler may do with the terminal depends on where it stands.
static volatile sig_atomic_t rawInForce = 0;  // the raw mode is the launcher's, not a command's or the shell's
static volatile sig_atomic_t modesSetUp = 0;  // every mode of setUpTerminal is on the terminal

// Any-motion reports so that the pointer follows the mouse; SGR coordinates.
static const char mouseReportsOnBytes[] = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
static const char mouseReportsOffBytes[] = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";
// Asked once reporting is off: the terminal answers in order, so every
// report it made before lies ahead of the answer.
static const char cursorPositionQuery[] = "\x1b[6n";
enum { answerWait = 500 };  // milliseconds at most, for a terminal that never answers

// What the drawing relies on and a command may have changed: from terminfo
// where the terminal has the capability, else the standard sequence. The
// normal screen comes first, since leaving the other one restores the
// modes saved with its cursor.
struct ModeReset {
    const char* TerminalCapabilities::*capability;
    const char* standard;
};
static const ModeReset drawingModes[] = {
    {&TerminalCapabilities::normalScreen, "\x1b[?1049l"},
    {nullptr, "\x1b[?6l"},  // origin mode off; the scroll region follows
    {&TerminalCapabilities::insertOff, "\x1b[4l"},
    {nullptr, "\x1b(B\x0f"},  // G0 is ASCII, and G0 is in use
    // The keys as plain bytes again: xterm's modifyOtherKeys as the terminal
    // has it of its own, and the keyboard protocol's flags of the keys
    // reported apart popped and cleared.
    {nullptr, "\x1b[>4m"},
    {nullptr, "\x1b[<99u\x1b[=0;1u"},
    {&TerminalCapabilities::attributesOff, "\x1b[m"},
    {nullptr, "\x1b[?1005l\x1b[?1015l"},  // the other mouse encodings; ours is SGR
};

// What a signal handler writes, built beforehand: two copies, so that a
// rebuild never leaves the handler a half-written one.
static char resetBytes[2][512];
static size_t resetLength[2];
static volatile sig_atomic_t resetInUse = 0;
static const char* graphicsRedo = nullptr;
static const char* graphicsUndo = nullptr;

void saveTerminalModes() {
    modesSaved = tcgetattr(STDIN_FILENO, &savedModes) == 0;
    rawModes = savedModes;
    rawModes.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    rawModes.c_oflag &= ~OPOST;
    rawModes.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
    rawModes.c_cflag = (rawModes.c_cflag & ~CSIZE) | CS8;
    rawModes.c_cc[VMIN] = 0;  // reads never wait: poll() does the waiting
    rawModes.c_cc[VTIME] = 0;
}

static void enterRawMode() {
    if (!modesSaved) return;
    rawInForce = 1;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &rawModes);
}

static void leaveRawMode() {
    rawInForce = 0;
    if (modesSaved) tcsetattr(STDIN_FILENO, TCSADRAIN, &savedModes);
}

// The terminal is the launcher's job's: neither a command's nor, after a
// stop, the shell's or another job's. Where it is no controlling terminal
// (started through setsid) there are no jobs, and it is always the launcher's.
static bool inForeground() {
    pid_t group = tcgetpgrp(STDIN_FILENO);
    return group == getpgrp() || (group < 0 && errno == ENOTTY);
}

// Where the shell goes on after the launcher: the row under the screen, or the last one.
static const char* cursorUnderTheScreen() {
    int below = terminal.height > 25 ? 25 : terminal.height - 1;
    return tiparm(terminal.cursorAddress, below < 0 ? 0 : below, 0);
}

static void keypadOn() { appendCapability(pendingOutput, terminal.keypadOn); }
static void keypadOff() { appendCapability(pendingOutput, terminal.keypadOff); }

// On a virtual console gpm's connection stands for the reports; it is
// closed while a command runs, so the command or gpm's selection has the mouse.
static void mouseReportsOn() {
    if (terminal.mouseReports) appendZeroEnded(pendingOutput, mouseReportsOnBytes);
    if (terminal.virtualConsole != 0) connectGpm(terminal.virtualConsole);
}

// Reports already on their way when reporting goes off would reach
// whatever reads the terminal next.
static void mouseReportsOff() {
    disconnectGpm();
    if (!terminal.mouseReports) return;
    appendZeroEnded(pendingOutput, mouseReportsOffBytes);
    // Once the answer came too late it would reach the command: such a terminal is not asked again.
    bool ask = cursorQueryAnswers();
    if (ask) appendZeroEnded(pendingOutput, cursorPositionQuery);
    flushOutput();
    dropMouseReportsUntilCursorReport(ask ? answerWait : 0);
}

// Replies in 7-bit form. The Linux console has no 8-bit form, and would
// print the F of the sequence that turns it off.
static const char sevenBitControls[] = "\x1b F";

static void resetDrawingModes() {
    if (!terminal.linuxConsole) appendZeroEnded(pendingOutput, sevenBitControls);
    for (const ModeReset& mode : drawingModes) {
        const char* own = mode.capability != nullptr ? terminal.*mode.capability : nullptr;
        appendZeroEnded(pendingOutput, own != nullptr ? own : mode.standard);
    }
    if (terminal.scrollRegion != nullptr) {
        appendCapability(pendingOutput, tiparm(terminal.scrollRegion, 0, terminal.height - 1));
    } else {
        appendZeroEnded(pendingOutput, "\x1b[r");
    }
    if (terminal.autoMargins)
        appendZeroEnded(pendingOutput, terminal.autowrapOn != nullptr ? terminal.autowrapOn : "\x1b[?7h");
}

static void appendReset(char* to, size_t& length, const char* bytes) {
    if (bytes == nullptr) return;
    size_t n = strlen(bytes);
    if (length + n >= sizeof resetBytes[0]) return;
    memcpy(to + length, bytes, n);
    length += n;
}

// The same undoing as tearDownTerminal, and the cursor under the screen.
static void buildResetBytes() {
    int spare = resetInUse ? 0 : 1;
    size_t length = 0;
    appendReset(resetBytes[spare], length, graphicsUndo);
    if (terminal.mouseReports) appendReset(resetBytes[spare], length, mouseReportsOffBytes);
    appendReset(resetBytes[spare], length, terminal.keypadOff);
    appendReset(resetBytes[spare], length, terminal.attributesOff);
    appendReset(resetBytes[spare], length, terminal.showCursor);
    appendReset(resetBytes[spare], length, cursorUnderTheScreen());
    resetLength[spare] = length;
    resetInUse = spare;
}

void setUpTerminal() {
    enterRawMode();
    keypadOn();
    mouseReportsOn();
    flushOutput();
    buildResetBytes();
    modesSetUp = 1;
}

void handOverTerminal() {
    modesSetUp = 0;
    appendCapability(pendingOutput, graphicsUndo);
    mouseReportsOff();
    keypadOff();
    appendCapability(pendingOutput, terminal.showCursor);
    flushOutput();
    leaveRawMode();
}

void takeBackTerminal() {
    enterRawMode();
    // The window may have changed while it was away; the scroll region reset must fit it as it is.
    terminalSizeChanged();
    resetDrawingModes();
    appendCapability(pendingOutput, graphicsRedo);
    keypadOn();
    mouseReportsOn();
    flushOutput();
    modesSetUp = 1;
}

// The shell writes next, under the screen and in its own colours.
void handOverTerminalAtStop() {
    appendCapability(pendingOutput, terminal.attributesOff);
    appendCapability(pendingOutput, cursorUnderTheScreen());
    handOverTerminal();
}

// The same as a hand-over: the colours in effect stay, so that after the
// exit screen what the shell writes next is light grey on black, as under DOS.
void tearDownTerminal() { handOverTerminal(); }

void keepGraphicsModes(const char* on, const char* off) {
    graphicsRedo = on;
    graphicsUndo = off;
    buildResetBytes();
}

void terminalSizeChanged() {
    refreshTerminalSize(terminal, STDOUT_FILENO);
    buildResetBytes();
}

bool terminalInLaunchersHands() { return modesSetUp && inForeground(); }

void retakeRawModeFromSignal() {
    if (rawInForce && inForeground()) tcsetattr(STDIN_FILENO, TCSANOW, &rawModes);
}

void resetTerminalFromSignal() {
    if (!inForeground()) return;
    int current = resetInUse;
    size_t written = 0;
    while (written < resetLength[current]) {
        ssize_t n = write(STDOUT_FILENO, resetBytes[current] + written, resetLength[current] - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    if (modesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
}
