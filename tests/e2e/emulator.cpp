/*
 * Feeds a program's terminal output to a libvterm screen and reads cells back as code page 437
 * glyphs with PC text colours 0-15. After startEmulator, bytes enter through feedEmulator; as
 * libvterm parses them, its callbacks update the Emulator's cursor, mouse, screen and damage
 * fields. Answers that libvterm produces wait in its output buffer until emulatorReplies drains
 * them. Rows and columns are 1-based here and 0-based in libvterm.
 */
#include "emulator.h"

#include <stdlib.h>

#include "platform/memory/codepage.h"

// The VGA text colours, and the ANSI colour order they map to.
static const uint8_t vgaRgb[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};
// ANSI keeps red in bit 0 and blue in bit 2, the PC the other way round: ANSI 1, red, becomes 4,
// and 3 becomes 6.
static const int pcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// A 256-colour terminal has no exact VGA colours; the nearest lie within this.
enum { nearestTolerance = 10 };

static int onDamage(VTermRect rect, void* user) {
    Emulator& emulator = *static_cast<Emulator*>(user);
    if (!emulator.recordDamage) return 1;
    // The rectangle's end row and column are exclusive: row 0 to 1, columns 4 to 6 records {1, 5}
    // and {1, 6}.
    for (int r = rect.start_row; r < rect.end_row; ++r)
        for (int c = rect.start_col; c < rect.end_col; ++c) emulator.damaged.insert({r + 1, c + 1});
    return 1;
}

static int onTermProp(VTermProp prop, VTermValue* value, void* user) {
    Emulator& emulator = *static_cast<Emulator*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) emulator.cursorVisible = value->boolean;
    if (prop == VTERM_PROP_MOUSE) emulator.mouseMode = value->number;
    if (prop == VTERM_PROP_ALTSCREEN) emulator.altScreen = value->boolean;
    return 1;
}

// libvterm keeps a pointer to this table, so it must outlive every terminal. It also keeps the
// Emulator's address, so a started Emulator must stay where it is.
static VTermScreenCallbacks callbacks = {};

void startEmulator(Emulator& emulator, int rows, int columns) {
    emulator.vt = vterm_new(rows, columns);
    vterm_set_utf8(emulator.vt, 1);
    emulator.screen = vterm_obtain_screen(emulator.vt);
    callbacks.damage = onDamage;
    callbacks.settermprop = onTermProp;
    vterm_screen_set_callbacks(emulator.screen, &callbacks, &emulator);
    vterm_screen_set_damage_merge(emulator.screen, VTERM_DAMAGE_CELL);
    emulator.cursorVisible = true;
    emulator.mouseMode = VTERM_PROP_MOUSE_NONE;
    emulator.altScreen = false;
    // Without an alternate buffer libvterm refuses the switch, and altScreen would stay false.
    vterm_screen_enable_altscreen(emulator.screen, 1);
    emulator.recordDamage = false;
    emulator.damaged.clear();
    // The reset calls the callbacks, so it comes after the fields are set; with recordDamage off,
    // the cells it clears are not recorded.
    vterm_screen_reset(emulator.screen, 1);
}

void stopEmulator(Emulator& emulator) {
    if (emulator.vt != nullptr) vterm_free(emulator.vt);
    emulator.vt = nullptr;
}

void feedEmulator(Emulator& emulator, const char* bytes, size_t count) {
    vterm_input_write(emulator.vt, bytes, count);
    vterm_screen_flush_damage(emulator.screen);
}

std::string emulatorReplies(Emulator& emulator) {
    std::string replies;
    char buffer[256];
    size_t n;
    while ((n = vterm_output_read(emulator.vt, buffer, sizeof buffer)) > 0) replies.append(buffer, n);
    return replies;
}

void resizeEmulator(Emulator& emulator, int rows, int columns) { vterm_set_size(emulator.vt, rows, columns); }

std::string mousePressReport(Emulator& emulator, int row, int column) {
    // Drops replies still waiting, so that they don't mix with the report; a caller who wants them
    // must take them first.
    emulatorReplies(emulator);
    vterm_mouse_move(emulator.vt, row - 1, column - 1, VTERM_MOD_NONE);
    vterm_mouse_button(emulator.vt, 1, true, VTERM_MOD_NONE);
    std::string report = emulatorReplies(emulator);
    // Releases the button so that libvterm doesn't hold it down for the next press; the release's
    // own report is discarded. With mouse reporting off the result is empty.
    vterm_mouse_button(emulator.vt, 1, false, VTERM_MOD_NONE);
    emulatorReplies(emulator);
    return report;
}

static uint8_t glyphOf(uint32_t point) {
    // libvterm gives 0 for a cell nothing was written to, which looks like a space.
    if (point == 0 || point == ' ') return ' ';
    for (int b = 1; b < 256; ++b)
        if (codePage437[b] == point) return static_cast<uint8_t>(b);
    return 0;  // not a code page 437 glyph: never what the launcher writes
}

static int nearestVga(const VTermColor& rgb, bool exactOnly) {
    for (int pc = 0; pc < 16; ++pc) {
        int dr = abs(rgb.rgb.red - vgaRgb[pc][0]), dg = abs(rgb.rgb.green - vgaRgb[pc][1]);
        int db = abs(rgb.rgb.blue - vgaRgb[pc][2]);
        int tolerance = exactOnly ? 0 : nearestTolerance;
        // Each channel is compared alone. VGA levels lie 85 apart, so at most one entry can match;
        // with none the result is -1.
        if (dr <= tolerance && dg <= tolerance && db <= tolerance) return pc;
    }
    return -1;
}

// xterm's colours 16-255: a 6 x 6 x 6 cube and 24 greys.
static VTermColor xtermPaletteColour(int index) {
    static const uint8_t levels[6] = {0, 95, 135, 175, 215, 255};
    VTermColor rgb;
    if (index >= 232) {
        uint8_t grey = static_cast<uint8_t>(8 + 10 * (index - 232));
        vterm_color_rgb(&rgb, grey, grey, grey);
        return rgb;
    }
    int cube = index - 16;
    // Index 124 is cube 108, levels 3, 0, 0, thus (175, 0, 0): within 5 of VGA colour 4.
    vterm_color_rgb(&rgb, levels[cube / 36], levels[cube / 6 % 6], levels[cube % 6]);
    return rgb;
}

static int pcColour( VTermColor colour, bool foreground, bool bold, bool& exact) {
    exact = false;
    // Tested first because a default colour also carries an ordinary colour value.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    if (VTERM_COLOR_IS_RGB(&colour)) {
        exact = true;
        return nearestVga(colour, true);
    }
    int index = colour.indexed.idx;
    // Bold brightens only the foreground: bold ANSI 1 gives 4 + 8 = 12, the same as index 9 below.
    if (index < 8) return pcOfAnsi[index] + (foreground && bold ? 8 : 0);
    if (index < 16) return pcOfAnsi[index - 8] + 8;
    return nearestVga(xtermPaletteColour(index), false);
}

SeenCell seenCell(const Emulator& emulator, int row, int column) {
    VTermScreenCell cell = {};
    VTermPos at{row - 1, column - 1};
    SeenCell seen;
    if (!vterm_screen_get_cell(emulator.screen, at, &cell)) return SeenCell{0, -1, -1, false};
    seen.glyph = glyphOf(cell.chars[0]);
    bool exactForeground, exactBackground;
    seen.foreground = pcColour(cell.fg, true, cell.attrs.bold, exactForeground);
    seen.background = pcColour(cell.bg, false, false, exactBackground);
    seen.exactColour = exactForeground && exactBackground;
    return seen;
}

// Both ends are included; a cell outside the screen or without a code page 437 glyph adds a zero
// byte, so positions stay aligned.
std::string seenGlyphs(const Emulator& emulator, int row, int first, int last) {
    std::string glyphs;
    for (int c = first; c <= last; ++c) glyphs += static_cast<char>(seenCell(emulator, row, c).glyph);
    return glyphs;
}

void cursorPosition(const Emulator& emulator, int& row, int& column) {
    VTermPos at;
    vterm_state_get_cursorpos(vterm_obtain_state(emulator.vt), &at);
    row = at.row + 1;
    column = at.col + 1;
}
