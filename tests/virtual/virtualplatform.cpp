#include "virtualplatform.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

#include "platform/common/failure.h"
#include "platform/memory/cellmemory.h"
#include "platform/memory/codepage.h"
#include "platform/memory/framebuffer.h"
#include "platform/memory/mousedriver.h"
#include "platform/mouse.h"
#include "platform/platform.h"
#include "screens/screens.h"
#include "shell/shell.h"

std::vector<std::string> commandLog;
std::vector<ScreenShot> screenShots;
int beepCount = 0;

namespace {

struct Step {
    enum Kind { keystroke, mouse, wait, paint } kind;
    std::string key;
    int buttons, x, y;
    int polls;
};


std::deque<Step> script;
bool mainScreenShown = false;
bool scriptedPress = false;  // a scripted button state lasts one status call  // nobody clicks before there is something to click on
int idlePolls = 0;
std::string clockTime = "12:34:56";
std::string clockDate = "06-15-1995";
bool mouseIsPresent = true;
bool graphicsAvailable = true;
bool interpreterMissing = false;
std::map<std::string, std::vector<CommandAction>> commandActions;
const int pollsWithoutProgress = 2000;
ScreenShot lastWritten;  // the screen as the previous write left it
bool programRunning = false;  // the error trap's frame is runProgram's

struct ErrorTrapJump {};

Text asText(const std::string& s) { return Text(s.data(), s.size()); }

void takeShot(const std::string& reason) {
    ScreenShot shot = currentScreen();
    shot.reason = reason;
    screenShots.push_back(shot);
}

void carryOut(const CommandAction& action) {
    switch (action.kind) {
    case CommandAction::print:
        writeTextKeepingColours(asText(action.argument), true);
        break;
    case CommandAction::writeFile: {
        FILE* f = std::fopen(action.argument.c_str(), "wb");
        if (f) {
            std::fwrite(action.content.data(), 1, action.content.size(), f);
            std::fclose(f);
        }
        break;
    }
    case CommandAction::removeFile:
        unlink(action.argument.c_str());
        break;
    case CommandAction::changeDirectory:
        if (chdir(action.argument.c_str()) != 0) std::perror("chdir");
        break;
    case CommandAction::failToStart:
        runtimeError("cannot run the command interpreter", Text("interpreter"));
    case CommandAction::typeKeys:
        for (auto c = action.argument.rbegin(); c != action.argument.rend(); ++c)
            script.push_front(Step{Step::keystroke, std::string(1, *c), 0, 0, 0, 0});
        break;
    }
}

}  // namespace

// ---- Script set-up ------------------------------------------------------------------

void virtualStart() {
    closeAll();  // a program the script ended may have left its file open
    script.clear();
    mainScreenShown = false;
    scriptedPress = false;
    idlePolls = 0;
    clockTime = "12:34:56";
    clockDate = "06-15-1995";
    mouseIsPresent = true;
    graphicsAvailable = true;
    interpreterMissing = false;
    commandActions.clear();
    commandLog.clear();
    screenShots.clear();
    beepCount = 0;
    resetConsole();
    fillScreen(colourPair(7, 0));
    lastWritten = currentScreen();
    mouseThunkBuilt = false;
    free(failure.cause);
    free(failure.file);
    failure = Failure{false, nullptr, nullptr};
}

void scriptKey(const std::string& key) { script.push_back(Step{Step::keystroke, key, 0, 0, 0, 0}); }

void scriptKeys(const std::string& keys) {
    for (char c : keys) scriptKey(std::string(1, c));
}

void scriptLine(const std::string& typed) {
    scriptKeys(typed);
    scriptKey("\r");
}

void scriptMouse(int buttons, int x, int y) { script.push_back(Step{Step::mouse, "", buttons, x, y, 0}); }

void scriptWait(int polls) { script.push_back(Step{Step::wait, "", 0, 0, 0, polls}); }

void scriptPaint(int row, int column, const std::string& glyphs) {
    script.push_back(Step{Step::paint, glyphs, 0, column, row, 0});
}

void setClock(const std::string& time, const std::string& date) {
    clockTime = time;
    clockDate = date;
}

void setMousePresent(bool present) { mouseIsPresent = present; }
void setGraphicsAvailable(bool available) { graphicsAvailable = available; }
void setInterpreterMissing(bool missing) { interpreterMissing = missing; }

void onCommand(const std::string& line, const CommandAction& action) { commandActions[line].push_back(action); }

static ProgramOutcome outcome(bool ended, int status, bool scriptRanOut) {
    programRunning = false;
    return ProgramOutcome{ended, status, scriptRanOut, failure.cause ? failure.cause : "",
                          failure.file ? failure.file : ""};
}

ProgramOutcome runProgram() {
    attachMouseDriver(mouseIsPresent);
    programRunning = true;
    try {
        try {
            startUp();
        } catch (const ErrorTrapJump&) {
        }
        errorTrap();
    } catch (const ProgramEnd& end) {
        return outcome(true, end.status, false);
    } catch (const ScriptEnd&) {
        return outcome(false, -1, true);
    }
}

// ---- Looking at the result -----------------------------------------------------------

bool mousePointerShownForTest() { return mousePointerShown(); }

ScreenShot currentScreen() {
    ScreenShot shot;
    for (int r = 0; r < screenRows; ++r)
        for (int c = 0; c < screenColumns; ++c) shot.cells[r][c] = cellMemory[r][c];
    shot.cursorRow = cursorRow();
    shot.cursorColumn = cursorColumn();
    shot.cursorVisible = cursorVisible();
    shot.mode = screenMode();
    return shot;
}

std::string rowText(const ScreenShot& shot, int row) {
    std::string text;
    for (int c = 0; c < screenColumns; ++c) text += static_cast<char>(shot.cells[row - 1][c].glyph);
    return text;
}

std::string screenText(const ScreenShot& shot) {
    std::string text;
    for (int r = 1; r <= screenRows; ++r) {
        char number[8];
        std::snprintf(number, sizeof number, "%2d|", r);
        text += number + rowText(shot, r) + "|\n";
    }
    return text;
}

// ---- The platform procedures ------------------------------------------------------------

Text pollKey() {
    while (!script.empty()) {
        Step& step = script.front();
        if (step.kind == Step::keystroke) {
            Text key = asText(step.key);
            script.pop_front();
            idlePolls = 0;
            takeShot("key");
            return key;
        }
        if (step.kind == Step::paint) {
            for (size_t i = 0; i < step.key.size(); ++i)
                putCell(step.y, step.x + static_cast<int>(i), static_cast<uint8_t>(step.key[i]), colourPair(14, 2));
            script.pop_front();
            continue;
        }
        if (step.kind == Step::wait) {
            idlePolls = 0;
            if (--step.polls <= 0) script.pop_front();
            return Text();
        }
        break;  // a mouse state waits for the next mouseStatus call
    }
    if (++idlePolls > pollsWithoutProgress) throw ScriptEnd{};
    return Text();
}

void idle() {}
void beep() { ++beepCount; }
Text timeText() { return asText(clockTime); }
Text dateText() { return asText(clockDate); }

void runCommand(const Text& line) {
    std::string command(line.bytes ? line.bytes : "", line.length);
    commandLog.push_back(command);
    takeShot("command");
    if (interpreterMissing) runtimeError("cannot run the command interpreter", Text("interpreter"));
    auto found = commandActions.find(command);
    if (found != commandActions.end())
        for (const CommandAction& action : found->second) carryOut(action);
}

// The interpreter's "cd" prints the current directory and a line end.
void showCurrentDirectory() {
    mainScreenShown = true;
    runCommand(Text("cd"));
    if (commandActions.count("cd")) return;
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr) runtimeError("cannot tell the current directory");
    writeTextKeepingColours(Text(here), true);
}

Text settingsFolder() { return Text(); }  // the tests' own folder

[[noreturn]] void endProgram() {
    closeAll();
    throw ProgramEnd{failure.noted ? 1 : 0};
}

// Outside a run (a test calling the system's procedures itself) there is
// no frame to go back to: the error screen runs where the error came.
[[noreturn]] void jumpToErrorTrap() {
    if (programRunning) throw ErrorTrapJump{};
    errorTrap();
}

void mouseCall(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) {
    if (ax != 3) takeShot("mouse " + std::to_string(ax));
    if (!mouseThunkBuilt) return;
    if (ax == 3 && mainScreenShown && !script.empty() && script.front().kind == Step::mouse) {
        Step step = script.front();
        script.pop_front();
        idlePolls = 0;
        mouseDriverButtons(static_cast<int16_t>(step.buttons));
        mouseDriverMoveTo(static_cast<int16_t>(step.x), static_cast<int16_t>(step.y));
        scriptedPress = true;
    } else if (ax == 3 && scriptedPress) {
        mouseDriverButtons(0);
        scriptedPress = false;
    }
    mouseDriverCall(ax, bx, cx, dx);
}

// A clear leaves every cell alike with the cursor at the top left: the screen
// it replaced is kept as a shot "before clear F/B" (F/B: the clear's colours).
void cursorMoved(int row, int column) {
    ScreenShot now = currentScreen();
    bool uniform = true;
    for (auto& line : now.cells)
        for (Cell& cell : line) uniform &= cell.glyph == ' ' && cell.colour == now.cells[0][0].colour;
    bool same = std::memcmp(now.cells, lastWritten.cells, sizeof now.cells) == 0;
    if (row == 1 && column == 1 && uniform && !same) {
        uint8_t colour = now.cells[0][0].colour;
        lastWritten.reason = "before clear " + std::to_string(colour & 15) + "/" + std::to_string(colour >> 4);
        screenShots.push_back(lastWritten);
    }
    lastWritten = now;
}
void cursorShown(bool) {}
Text displayForm(const Text& text) { return utf8ToCodePage437(text); }
GlyphSpan displaySpan(const Text& text, size_t at, size_t most) { return codePage437Span(text, at, most); }

void switchDisplayMode(int mode) {
    if (mode == graphicsMode) {
        if (!graphicsAvailable) runtimeError("the display shows no graphics");
        clearFrameBuffer();
    }
}
