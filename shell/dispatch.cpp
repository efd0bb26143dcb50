// One pass's decision: the mouse regions first, then one keystroke.
#include "../platform/platform.h"
#include "../screens/screens.h"
#include "../storage/folders.h"
#include "state.h"

enum { noBand = 0, actionRow = 4, folderRow = 5 };

// Columns 1-25, 27-50 and 52-80; every bound is strict.
static int columnBand(int16_t x) {
    if (x < 200) return 1;
    if (x > 200 && x < 400) return 2;
    if (x > 400) return 3;
    return noBand;
}

// Shortcut rows 7-9, the action row 10, the folder rows 13-15.
static int rowBand(int16_t y) {
    static const int16_t bounds[5][2] = {{40, 50}, {50, 60}, {60, 70}, {70, 80}, {90, 120}};
    for (int band = 0; band < 5; ++band)
        if (y > bounds[band][0] && y < bounds[band][1]) return band + 1;
    return noBand;
}

static Continuation launchShortcut(int k, bool byMouse) {
    mouseHide();
    if (byMouse && k == 2) clearScreen();
    setCursorVisible(true);
    runCommand(shortcutSet.commands[k]);
    if (byMouse && k <= 3) mouseShow();
    return atResumeAfterCommand;
}

static Continuation switchFolder(int k) {
    currentFolder = folderSettings.folderNames[k];
    return atReloadAndRedraw;
}

static Continuation editShortcuts() {
    runShortcutEditor(shortcutFilePath);
    clearScreen();
    return atClearAndRedraw;
}

static Continuation showScreensaver() {
    runScreensaver();
    clearScreen();
    return atClearAndRedraw;
}

static Continuation actOnKey(const Text& key) {
    if (key.length != 1) return nextPass;
    char c = key.bytes[0];
    if (c == 27) return showScreensaver();
    if (c == 'C' || c == 'c') {
        closeFile(1);
        return editShortcuts();
    }
    if (c >= '1' && c <= '9') return launchShortcut(c - '0', false);
    if (c == '!') return switchFolder(1);
    if (c == '@') return switchFolder(2);
    if (c == '#') return switchFolder(3);
    if (c == 'Q' || c == 'q') {
        mouseHide();
        showExitScreen();
    }
    return nextPass;
}

Continuation dispatchCommand(const MouseState& mouseState) {
    bool down = mouseState.leftDown != 0;
    int column = columnBand(mouseState.x);
    int row = rowBand(mouseState.y);
    bool inRegion = down && column != noBand && row != noBand;
    if (inRegion && row < actionRow) return launchShortcut(3 * (row - 1) + column, true);
    shortcutFilePath = shortcutFileOf(folderSettings, currentFolder);
    if (inRegion && row == actionRow) {
        mouseHide();
        if (column == 1) return editShortcuts();
        if (column == 2) return showScreensaver();
        showExitScreen();
    }
    if (inRegion && row == folderRow) return switchFolder(column);
    return actOnKey(pollKey());
}
