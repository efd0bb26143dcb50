// Command lines run by the DOS command interpreter, named by COMSPEC in our
// environment block, through EXEC; the memory behind our segment was given
// back at start-up, so the interpreter has room.
#include "../platform.h"
#include "../common/cells.h"
#include "criticalerror.h"
#include "cursor.h"
#include "displaymode.h"
#include "interrupt.h"
#include "segments.h"

// A command tail holds 126 characters before its CR: "/C", a blank and
// 123. A longer line would reach the interpreter cut short.
enum : size_t { longestCommandLine = 123, longestEnvironment = 32768 };

static const char comspecName[] = "COMSPEC=";

static bool nameAt(uint16_t at) {
    for (uint16_t i = 0; comspecName[i] != 0; ++i)
        if (farByte(static_cast<uint16_t>(at + i)) != static_cast<uint8_t>(comspecName[i])) return false;
    return true;
}

static Text interpreterPath() {
    uint16_t environment = pspEnvironment;
    if (environment != 0) {
        loadFs(environment);
        for (uint16_t at = 0; at < longestEnvironment && farByte(at) != 0;) {
            if (nameAt(at)) {
                Text path;
                for (at += sizeof comspecName - 1; farByte(at) != 0; ++at) appendByte(path, static_cast<char>(farByte(at)));
                if (path.length > 0) return path;
                break;
            }
            while (farByte(at) != 0) ++at;
            ++at;
        }
    }
    return Text("\\COMMAND.COM");
}

struct ExecBlock {
    uint16_t environment;  // 0: a copy of ours
    uint16_t tailOffset, tailSegment;
    uint16_t firstFcbOffset, firstFcbSegment;
    uint16_t secondFcbOffset, secondFcbSegment;
};

static uint16_t nearAddress(const void* at) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(at)); }

// "/C line", or nothing for an empty line: the interpreter then stays for
// the user.
static void buildTail(uint8_t* tail, const Text& line) {
    size_t count = 0;
    if (line.length > 0) {
        for (const char* at = "/C "; *at != 0; ++at) tail[1 + count++] = static_cast<uint8_t>(*at);
        for (size_t i = 0; i < line.length; ++i) tail[1 + count++] = static_cast<uint8_t>(line.bytes[i]);
    }
    tail[0] = static_cast<uint8_t>(count);
    tail[1 + count] = '\r';
}

static bool execute(Text path, const uint8_t* tail) {
    appendByte(path, 0);
    uint16_t segment = programSegment();
    ExecBlock block = {0, nearAddress(tail), segment, nearAddress(pspFirstFcb), segment,
                       nearAddress(pspSecondFcb), segment};
    Registers r = registersFor(0x4B00);
    r.dx = nearAddress(path.bytes);
    r.bx = nearAddress(&block);
    return !carrySet(callInterrupt(0x21, r));
}

void runCommand(const Text& line) {
    if (line.length > longestCommandLine) runtimeError();
    uint8_t tail[1 + 3 + longestCommandLine + 1];
    buildTail(tail, line);
    // A command gets the cursor DOS programs expect, whatever the screen hid.
    cursorShown(true);
    Text interpreter = interpreterPath();
    restoreCriticalErrorHandler();
    bool started = execute(interpreter, tail);
    installCriticalErrorHandler();
    if (!started) runtimeError();
    keepTextMode();
    adoptBiosCursor();
    cursorShown(cursorVisible());
}

void showCurrentDirectory() { runCommand(Text("cd")); }
