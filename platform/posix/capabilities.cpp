#include "capabilities.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include "consolefont.h"
#include "gpm.h"

TerminalCapabilities terminal;

// Capability strings without their padding ($<5>, $<2*/>): the bytes are
// written straight to the terminal, where a delay would show as text.
static char unpadded[16384];
static size_t unpaddedUsed = 0;

static const char* withoutPadding(const char* value) {
    size_t length = strlen(value);
    if (strstr(value, "$<") == nullptr || unpaddedUsed + length + 1 > sizeof unpadded) return value;
    char* copy = unpadded + unpaddedUsed;
    size_t out = 0;
    for (size_t at = 0; at < length; ++at) {
        const char* close = value[at] == '$' && value[at + 1] == '<' ? strchr(value + at, '>') : nullptr;
        if (close != nullptr) {
            at = static_cast<size_t>(close - value);
            continue;
        }
        copy[out++] = value[at];
    }
    copy[out++] = 0;
    unpaddedUsed += out;
    return copy;
}

static const char* stringCapability(const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1) || value[0] == 0) return nullptr;
    return withoutPadding(value);
}

void appendCapability(Text& out, const char* capability) {
    if (capability != nullptr) appendZeroEnded(out, capability);
}

static bool flagCapability(const char* name) { return tigetflag(name) > 0; }

// Repeating the last glyph (CSI n b) is used only where terminfo gives it in
// that form. GNU screen passes it on without repeating, whatever $TERM says.
static bool glyphsRepeated(Multiplexer multiplexer) {
    const char* repeat = stringCapability("rep");
    if (repeat == nullptr || multiplexer == gnuScreen || multiplexer == screenByNameOnly) return false;
    const char* expanded = tiparm(repeat, 'x', 3);
    return expanded != nullptr && strcmp(expanded, "x\x1b[2b") == 0;
}

static bool truecolourAnnounced() {
    const char* announced = getenv("COLORTERM");
    return announced != nullptr && (strcmp(announced, "truecolor") == 0 || strcmp(announced, "24bit") == 0);
}

static ColourDepth colourDepth(TerminalCapabilities& caps) {
    int colours = tigetnum("colors");
    if (caps.foreground == nullptr || caps.background == nullptr || colours < 8) return noColours;
    caps.directThroughTerminfo = colours >= 0x1000000 || flagCapability("RGB");
    if (caps.directThroughTerminfo || truecolourAnnounced()) return directColour;
    if (colours >= 256) return palette256;
    if (colours >= 16) return sixteenColours;
    return eightColours;
}

// A virtual console reports no mouse itself: there the mouse comes from
// gpm's own connection. Elsewhere a terminal named linux (a console reached
// through a pseudo-terminal) is trusted with reports only while gpm runs.
static bool mouseReported(const TerminalCapabilities& caps) {
    if (caps.virtualConsole != 0 || stringCapability("kmous") == nullptr) return false;
    const char* name = getenv("TERM");
    bool linuxConsole = name != nullptr && strncmp(name, "linux", 5) == 0;
    return !linuxConsole || access("/dev/gpmctl", F_OK) == 0;
}

Multiplexer innermostMultiplexer(const char* const* ancestors, size_t count, const char* term, const char* sty,
                                const char* tmux) {
    for (size_t i = 0; i < count; ++i) {
        if (strcmp(ancestors[i], "screen") == 0 || strcmp(ancestors[i], "SCREEN") == 0) return gnuScreen;
        if (strncmp(ancestors[i], "tmux", 4) == 0) return tmuxServer;
    }
    if (tmux != nullptr) return tmuxServer;
    if (sty != nullptr) return gnuScreen;
    bool screenNamed = term != nullptr && strncmp(term, "screen", 6) == 0;
    return screenNamed ? screenByNameOnly : noMultiplexer;
}

// The names of this process's ancestors, nearest first, from /proc where
// the system has it: a multiplexer's server is the parent of the shells in
// its windows, so the nearest one is the innermost.
enum { mostAncestors = 64 };

static size_t ancestorNames(char (&names)[mostAncestors][32]) {
    size_t count = 0;
    long pid = static_cast<long>(getppid());
    while (pid > 1 && count < mostAncestors) {
        char path[64], stat[512];
        snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        FILE* file = fopen(path, "r");
        if (file == nullptr) break;
        size_t length = fread(stat, 1, sizeof stat - 1, file);
        fclose(file);
        stat[length] = 0;
        // pid (name) state ppid ...: the name may hold spaces and parentheses.
        char* open = strchr(stat, '(');
        char* close = strrchr(stat, ')');
        if (open == nullptr || close == nullptr || close < open) break;
        size_t nameLength = static_cast<size_t>(close - open - 1);
        if (nameLength >= sizeof names[0]) nameLength = sizeof names[0] - 1;
        memcpy(names[count], open + 1, nameLength);
        names[count++][nameLength] = 0;
        char state = 0;
        long parent = 0;
        if (sscanf(close + 1, " %c %ld", &state, &parent) != 2) break;
        pid = parent;
    }
    return count;
}

static Multiplexer multiplexerAround() {
    static char names[mostAncestors][32];
    const char* ancestors[mostAncestors];
    size_t count = ancestorNames(names);
    for (size_t i = 0; i < count; ++i) ancestors[i] = names[i];
    return innermostMultiplexer(ancestors, count, getenv("TERM"), getenv("STY"), getenv("TMUX"));
}

static void readSize(TerminalCapabilities& caps, int fd) {
    struct winsize size;
    caps.pixelHeight = caps.pixelWidth = 0;
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        caps.height = size.ws_row;
        caps.width = size.ws_col;
        caps.pixelHeight = size.ws_ypixel;
        caps.pixelWidth = size.ws_xpixel;
        return;
    }
    int height = tigetnum("lines"), width = tigetnum("cols");
    caps.height = height > 0 ? height : 24;
    caps.width = width > 0 ? width : 80;
}

// A command may have loaded another console font meanwhile.
void refreshTerminalSize(TerminalCapabilities& caps, int fd) {
    readSize(caps, fd);
    caps.blockGlyphs = consoleBlockGlyphs(fd);
}

bool loadCapabilities(TerminalCapabilities& caps, int fd) {
    int status = 0;
    unpaddedUsed = 0;
    const char* name = getenv("TERM");
    if (setupterm(nullptr, fd, &status) != 0) {
        fprintf(stderr, "orvikpos: the terminal type \"%s\" is not known to terminfo\n", name ? name : "");
        return false;
    }
    memset(&caps, 0, sizeof caps);
    caps.cursorAddress = stringCapability("cup");
    if (caps.cursorAddress == nullptr) {
        fprintf(stderr, "orvikpos: the terminal type \"%s\" cannot place its cursor\n", name ? name : "");
        return false;
    }
    caps.attributesOff = stringCapability("sgr0");
    caps.foreground = stringCapability("setaf");
    caps.background = stringCapability("setab");
    caps.bold = stringCapability("bold");
    caps.hideCursor = stringCapability("civis");
    caps.showCursor = stringCapability("cnorm");
    caps.clearAll = stringCapability("clear");
    caps.keypadOn = stringCapability("smkx");
    caps.keypadOff = stringCapability("rmkx");
    caps.audibleBell = stringCapability("bel");
    caps.eraseCells = flagCapability("bce") ? stringCapability("ech") : nullptr;
    caps.normalScreen = stringCapability("rmcup");
    caps.scrollRegion = stringCapability("csr");
    caps.insertOff = stringCapability("rmir");
    caps.autowrapOn = stringCapability("smam");
    caps.depth = colourDepth(caps);
    caps.virtualConsole = virtualConsoleOf(fd);
    caps.linuxConsole = caps.virtualConsole != 0 || (name != nullptr && strncmp(name, "linux", 5) == 0);
    caps.mouseReports = mouseReported(caps);
    caps.multiplexer = multiplexerAround();
    caps.escapeHeldBack = caps.mouseReports && (caps.multiplexer == gnuScreen || caps.multiplexer == screenByNameOnly);
    caps.autoMargins = flagCapability("am");
    caps.lateWrap = flagCapability("xenl");
    caps.repeatsGlyphs = glyphsRepeated(caps.multiplexer);
    refreshTerminalSize(caps, fd);
    return true;
}
