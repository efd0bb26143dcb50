// Command lines run by the DOS command interpreter, named by COMSPEC in our
// environment block, through EXEC from the resident part: a shortcut's
// command gets nearly all conventional memory (swap.cpp); the main
// screen's own "cd" runs in the memory behind our segment.
#include "../platform.h"
#include "../common/cells.h"
#include "cursor.h"
#include "displaymode.h"
#include "environment.h"
#include "pointer.h"
#include "swap.h"

// A command tail holds 126 characters before its CR: "/C", a blank and
// 123. A longer line would reach the interpreter cut short.
enum : size_t { longestCommandLine = 123 };

static Text interpreterPath() {
    Text path = environmentValue("COMSPEC=");
    return path.length > 0 ? path : Text("\\COMMAND.COM");
}

// "/C line", or nothing for an empty line: the interpreter then stays for
// the user. The size of the tail is the result.
static size_t buildTail(uint8_t* tail, const Text& line) {
    size_t count = 0;
    if (line.length > 0) {
        for (const char* at = "/C "; *at != 0; ++at) tail[1 + count++] = static_cast<uint8_t>(*at);
        for (size_t i = 0; i < line.length; ++i) tail[1 + count++] = static_cast<uint8_t>(line.bytes[i]);
    }
    tail[0] = static_cast<uint8_t>(count);
    tail[1 + count] = '\r';
    return count + 2;
}

// The main screen's own "cd" leaves the display and the mouse as they were;
// a shortcut's command may leave anything.
static void execute(const Text& line, bool shortcutsCommand) {
    if (line.length > longestCommandLine) runtimeError("a command line over 123 characters");
    uint8_t tail[1 + 3 + longestCommandLine + 1];
    size_t tailBytes = buildTail(tail, line);
    // A command gets the cursor DOS programs expect, whatever the screen hid.
    cursorShown(true);
    Text interpreter = interpreterPath();
    if (!executeResident(interpreter, tail, tailBytes, shortcutsCommand))
        runtimeError("cannot run the command interpreter", interpreter);
    if (shortcutsCommand) {
        resetTextMode();
        resetPointer();
    }
    adoptBiosCursor();
    cursorShown(cursorVisible());
}

void runCommand(const Text& line) { execute(line, true); }

void showCurrentDirectory() { execute(Text("cd"), false); }
