// The four levels of the main loop, each falling into the next.
#include "../platform/platform.h"
#include "../storage/folders.h"
#include "../storage/shortcuts.h"
#include "state.h"

static void resumeAfterCommand() {
    setColour(15, 0);
    clearScreen();
}

static void clearAndRedraw() {
    setColour(15, 1);
    clearScreen();
    setColour(15, 0);
    mouseSetRange(10, 10, 630, 190);
    mouseShow();
}

static void reloadAndRedraw() {
    closeAll();
    openRead(shortcutFileOf(folderSettings, currentFolder), 1);
    readShortcutItems(shortcutSet);
    mouseShow();
    setCursorVisible(false);
    drawMainScreen();
}

static Continuation pollPass() {
    refreshClockLine();
    setColour(15, 1);
    MouseState mouseState;
    mouseStatus(mouseState.leftDown, mouseState.rightDown, mouseState.x, mouseState.y);
    return dispatchCommand(mouseState);
}

void runMainLoop(Continuation at) {
    for (;;) {
        switch (at) {
        case atResumeAfterCommand:
            resumeAfterCommand();
            [[fallthrough]];
        case atClearAndRedraw:
            clearAndRedraw();
            [[fallthrough]];
        case atReloadAndRedraw:
            reloadAndRedraw();
            [[fallthrough]];
        case nextPass:
            break;
        }
        at = pollPass();
        if (at == nextPass) idle();
    }
}
