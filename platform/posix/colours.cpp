#include "colours.h"

#include <stdio.h>
#include <string.h>
#include <term.h>

#include "graphics/palette.h"

const uint8_t ansiColourOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Cube levels 0, 95, 135, 175, 215, 255 and the greys 8 + 10n: 0xAA comes
// out as 175, 0x55 as 95, light and dark grey as 168 and 88.
const uint8_t palette256OfPc[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

// Expanding a capability is a good part of a frame's cost, and a frame has
// hundreds of colour changes: the palette's expansions are kept.
struct ExpandedColour {
    uint8_t length;  // 0: not expanded yet
    char bytes[23];
};

struct ExpandedColours {
    const char* capability;
    ExpandedColour text[256];
};

static void appendExpanded(Text& out, const char* capability, int value) {
    if (capability == nullptr) return;
    static ExpandedColours kept[2];
    if (value < 0 || value > 255) {
        appendZeroEnded(out, tiparm(capability, value));
        return;
    }
    ExpandedColours* slot = kept[0].capability == capability || kept[0].capability == nullptr ? &kept[0] : &kept[1];
    if (slot->capability != capability) {
        slot->capability = capability;
        memset(slot->text, 0, sizeof slot->text);
    }
    ExpandedColour& text = slot->text[value];
    if (text.length == 0) {
        const char* expanded = tiparm(capability, value);
        size_t length = expanded != nullptr ? strlen(expanded) : 0;
        if (length == 0 || length > sizeof text.bytes) {  // too long to keep: rare enough to expand each time
            if (length > 0) appendBytes(out, expanded, length);
            return;
        }
        memcpy(text.bytes, expanded, length);
        text.length = static_cast<uint8_t>(length);
    }
    appendBytes(out, text.bytes, text.length);
}

static void appendDirect(Text& out, const TerminalCapabilities& caps, bool foreground, int pc) {
    uint32_t c = vgaRgb[pc];
    if (caps.directThroughTerminfo) {
        appendExpanded(out, foreground ? caps.foreground : caps.background, static_cast<int>(c));
        return;
    }
    char sequence[24];
    snprintf(sequence, sizeof sequence, "\x1b[%d;2;%d;%d;%dm", foreground ? 38 : 48, int(c >> 16), int(c >> 8 & 0xFF),
             int(c & 0xFF));
    appendZeroEnded(out, sequence);
}

static void appendOne(Text& out, const TerminalCapabilities& caps, bool foreground, int pc) {
    const char* capability = foreground ? caps.foreground : caps.background;
    switch (caps.depth) {
    case noColours:
        return;
    case eightColours:
        appendExpanded(out, capability, ansiColourOfPc[pc & 7]);
        return;
    case sixteenColours:
        appendExpanded(out, capability, ansiColourOfPc[pc]);
        return;
    case palette256:
        appendExpanded(out, capability, palette256OfPc[pc]);
        return;
    case directColour:
        appendDirect(out, caps, foreground, pc);
        return;
    }
}

// An SGR sequence with parameters and nothing else: ESC [ ... m.
static bool plainSgr(const char* bytes, size_t length) {
    if (length < 4 || bytes[0] != '\x1b' || bytes[1] != '[' || bytes[length - 1] != 'm') return false;
    for (size_t i = 2; i + 1 < length; ++i)
        if ((bytes[i] < '0' || bytes[i] > '9') && bytes[i] != ';' && bytes[i] != ':') return false;
    return true;
}

// The sequence appended from 'start' on joined to the one before it from
// 'previous' on, where both are plain SGR sequences: one sequence sets
// the foreground and the background together.
static void joinSgr(Text& out, size_t previous, size_t start) {
    if (!plainSgr(out.bytes + previous, start - previous) || !plainSgr(out.bytes + start, out.length - start)) return;
    out.bytes[start - 1] = ';';
    memmove(out.bytes + start, out.bytes + start + 2, out.length - start - 2);
    out.length -= 2;
}

static void appendJoined(Text& out, const TerminalCapabilities& caps, bool foreground, int pc, size_t& previous) {
    size_t start = out.length;
    appendOne(out, caps, foreground, pc);
    if (out.length == start) return;
    if (previous != size_t(-1)) {
        joinSgr(out, previous, start);
        if (out.length < start) return;  // joined: the joined sequence may take the next one too
    }
    previous = start;
}

void appendColourChange(Text& out, const TerminalCapabilities& caps, uint8_t wanted, uint8_t shown,
                        bool shownKnown) {
    if (caps.depth == noColours) return;
    int fg = wanted & 15, bg = wanted >> 4;  // backgrounds 8-15 come only from graphics mode's blocks
    int shownFg = shown & 15, shownBg = shown >> 4;
    if (shownKnown && fg == shownFg && bg == shownBg) return;
    bool byBold = caps.depth == eightColours;
    bool wantBold = byBold && fg >= 8;
    bool shownBold = byBold && shownFg >= 8;
    size_t previous = size_t(-1);
    if (!shownKnown || (shownBold && !wantBold)) {
        appendCapability(out, caps.attributesOff);
        if (wantBold) {
            previous = out.length;
            appendCapability(out, caps.bold);
        }
        appendJoined(out, caps, true, fg, previous);
        appendJoined(out, caps, false, bg, previous);
        return;
    }
    if (wantBold && !shownBold) {
        previous = out.length;
        appendCapability(out, caps.bold);
    }
    bool fgChanged = byBold ? (fg & 7) != (shownFg & 7) : fg != shownFg;
    if (fgChanged) appendJoined(out, caps, true, fg, previous);
    if (bg != shownBg) appendJoined(out, caps, false, bg, previous);
}
