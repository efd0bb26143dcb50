// Keys and clicks on the main screen, and where the loop goes on after them.
#include <algorithm>

#include "machine.h"
#include "screens.h"

namespace {

// Runs the whole program on scripted keys, clicks and paints, and tells from its traces what each
// input did. Input is scripted before runProgram; afterwards commandLog holds the commands in
// order, screenShots the screens on the way and currentScreen the last one. The program runs "cd"
// at the start and again after a command or a folder switch, so a second "cd" marks a return to
// the main screen. Tests that run the program more than once call virtualStart before each run, so
// that one run's traces are not counted in the next.
class Dispatch : public Machine {
protected:
    void SetUp() override {
        Machine::SetUp();
        writeFolders("", "F1", "F2", "F3");
        for (const char* f : {"F1", "F2", "F3"}) writeNumberedShortcuts(std::string(f) + ".dat", "");
        onCommand("cd", CommandAction{CommandAction::print, "C:\\ORVIK", ""});
    }
};

int count(const std::string& line) { return static_cast<int>(std::count(commandLog.begin(), commandLog.end(), line)); }

// "Current Folder: " takes columns 30-45 of row 6, so the name starts at index 45; the two
// characters are enough for F1 to F3.
std::string folderOnDisplay() { return rowText(currentScreen(), 6).substr(45, 2); }

// What one left-button pass at (x, y) did, told as the action's name.
std::string actionOfClick(int buttons, int x, int y) {
    virtualStart();
    onCommand("cd", CommandAction{CommandAction::print, "C:\\ORVIK", ""});
    scriptMouse(buttons, x, y);
    scriptKey("0");  // leaves the editor, ends the screensaver, does nothing on the main screen
    ProgramOutcome outcome = runProgram();
    if (outcome.ended) return "exit";
    // Shortcuts are looked for before folders because a command is followed by a second "cd" as
    // well, and would pass for a folder switch.
    for (int k = 1; k <= 9; ++k)
        if (count("cmd" + std::to_string(k))) return "shortcut " + std::to_string(k);
    for (const ScreenShot& shot : screenShots) {
        // Finding the text at position 0 means the row begins with it.
        if (rowText(shot, 1).rfind("Program Change", 0) == 0) return "editor";
        if (shot.mode == 12) return "screensaver";
    }
    if (count("cd") == 2) return "folder " + folderOnDisplay().substr(1);
    return "none";
}

TEST_F(Dispatch, EachMouseRegionActsWithinItsStrictBounds) {
    writeNumberedShortcuts("F1.dat", "");
    struct Case {
        int x, y;
        const char* action;
    } cases[] = {
        {100, 45, "shortcut 1"}, {300, 45, "shortcut 2"}, {500, 45, "shortcut 3"},
        {100, 55, "shortcut 4"}, {300, 55, "shortcut 5"}, {500, 55, "shortcut 6"},
        {100, 65, "shortcut 7"}, {300, 65, "shortcut 8"}, {500, 65, "shortcut 9"},
        {100, 75, "editor"},     {300, 75, "screensaver"}, {500, 75, "exit"},
        {100, 100, "folder 1"},  {300, 100, "folder 2"},   {500, 100, "folder 3"},
        {10, 41, "shortcut 1"},  {199, 49, "shortcut 1"},  {201, 51, "shortcut 5"}, {399, 59, "shortcut 5"},
        {401, 61, "shortcut 9"}, {630, 69, "shortcut 9"},  {300, 91, "folder 2"},   {300, 119, "folder 2"},
        {200, 45, "none"},       {400, 45, "none"},        {200, 100, "none"},      {400, 75, "none"},
        {100, 40, "none"},       {100, 50, "none"},        {100, 60, "none"},       {100, 70, "none"},
        {100, 80, "none"},       {100, 90, "none"},        {100, 120, "none"},      {300, 85, "none"},
        {300, 30, "none"},       {300, 150, "none"},       {200, 56, "none"},  // column 26, row 8
    };
    // Borders belong to no region: x = 200 and 400 part the columns, y = 40, 50, 60, 70 and 80 the
    // upper rows, and folders lie between 90 and 120. So (399, 59) is still shortcut 5, in the
    // second column and second row, while (400, 45) does nothing.
    for (const Case& c : cases)
        EXPECT_EQ(actionOfClick(1, c.x, c.y), c.action) << "left button at x=" << c.x << " y=" << c.y;
    // None of these has the left button's bit 1; the 3 below has it, together with the right
    // button's 2.
    for (int buttons : {0, 2, 4})
        EXPECT_EQ(actionOfClick(buttons, 300, 55), "none") << "buttons " << buttons << " on shortcut 5";
    EXPECT_EQ(actionOfClick(3, 300, 55), "shortcut 5") << "both buttons";
}

TEST_F(Dispatch, KeysAreComparedWholeAndCaseSensitive) {
    struct Case {
        std::string key;
        const char* action;
    } cases[] = {
        {"1", "cmd1"}, {"5", "cmd5"}, {"9", "cmd9"}, {"!", "folder 1"}, {"@", "folder 2"}, {"#", "folder 3"},
        {"0", "none"}, {"x", "none"}, {"Q", "exit"}, {"q", "exit"}, {std::string("\0H", 2), "none"},
        {std::string("\0;", 2), "none"}, {"\r", "none"}, {" ", "none"}, {"e", "none"}, {"\xC3\xA9", "none"},
    };
    for (const Case& c : cases) {
        virtualStart();
        onCommand("cd", CommandAction{CommandAction::print, "C:\\ORVIK", ""});
        scriptKey(c.key);
        ProgramOutcome outcome = runProgram();
        std::string action = outcome.ended ? "exit" : "none";
        for (int k = 1; k <= 9; ++k)
            if (count("cmd" + std::to_string(k))) action = "cmd" + std::to_string(k);
        // The "cd" count decides only where no command ran, since a command brings the second "cd"
        // too.
        if (count("cd") == 2 && action == "none") action = "folder " + folderOnDisplay().substr(1);
        if (action == "cmd" + std::string(1, c.key[0])) {
            EXPECT_EQ(count("cd"), 2) << "redrawn after the command";
        }
        EXPECT_EQ(action, c.action) << "key \"" << c.key << "\" (" << c.key.size() << " bytes)";
    }
}

TEST_F(Dispatch, EscapeAndCStartTheScreensaverAndTheEditor) {
    for (const char* key : {"\x1B", "C", "c"}) {
        virtualStart();
        scriptKey(key);
        scriptKey("0");
        runProgram();
        bool editor = false, screensaver = false;
        for (const ScreenShot& shot : screenShots) {
            // The editor and the screensaver show only in some shots of the run, so the flags
            // gather over all of them.
            editor |= rowText(shot, 1).rfind("Program Change", 0) == 0;
            screensaver |= shot.mode == 12;
        }
        EXPECT_EQ(screensaver, key[0] == 27) << "key " << key;
        EXPECT_EQ(editor, key[0] != 27) << "key " << key;
        EXPECT_EQ(rowText(currentScreen(), 1).substr(34, 13), "OrvikPOS v3.2") << "back on the main screen";
    }
}

TEST_F(Dispatch, AHeldButtonActsOnEveryPassAndAKeyWaitsForAPassWithoutARegion) {
    // Two passes with the button down run the command twice, and the "@" stays unread meanwhile.
    // Only the third pass, without a click, reads it, which gives the last "cd" and folder F2.
    scriptMouse(1, 100, 45);
    scriptMouse(1, 100, 45);
    scriptKey("@");
    runProgram();
    EXPECT_EQ(commandLog, (std::vector<std::string>{"cd", "cmd1", "cd", "cmd1", "cd", "cd"}));
    EXPECT_EQ(folderOnDisplay(), "F2");
}

TEST_F(Dispatch, AKeyIsReadInThePassOfAClickOutsideEveryRegion) {
    // y = 88 lies in the gap between 80 and 90, so the click selects nothing and the same pass
    // goes on to the keyboard.
    scriptMouse(1, 208, 88);  // column 26, row 12
    scriptKey("5");
    runProgram();
    EXPECT_EQ(commandLog, (std::vector<std::string>{"cd", "cmd5", "cd"}));
}

TEST_F(Dispatch, ShortcutTwoByMouseClearsTheScreenFirstAndByKeyDoesNot) {
    scriptMouse(1, 300, 45);
    scriptKey("2");
    runProgram();
    std::vector<ScreenShot> launches;
    for (const ScreenShot& shot : screenShots)
        if (shot.reason == "command") launches.push_back(shot);
    // Shots with the reason "command" follow the log, so 1 is the click's cmd2 and 3 the key's.
    // The assertion stops the test before these indexes could run past a shorter list.
    ASSERT_EQ(commandLog, (std::vector<std::string>{"cd", "cmd2", "cd", "cmd2", "cd"}));
    const ScreenShot& byMouse = launches[1];
    const ScreenShot& byKey = launches[3];
    expectRows(byMouse, blankScreen(15, 1), 1, 25);
    EXPECT_EQ(byMouse.cursorRow * 100 + byMouse.cursorColumn, 101) << "the command writes from row 1, column 1";
    EXPECT_EQ(rowText(byKey, 6).substr(29, 16), "Current Folder: ") << "the key runs over the main screen";
    EXPECT_EQ(byKey.cursorRow * 100 + byKey.cursorColumn, 201) << "from row 2, column 1";
    EXPECT_TRUE(byKey.cursorVisible);
}

TEST_F(Dispatch, AFolderSwitchRedrawsWithoutClearing) {
    scriptPaint(12, 5, "left on row 12");
    scriptPaint(23, 1, "left on row 23");
    scriptKey("@");
    // Painted between the two switches, this text passes through one redraw, the earlier two
    // through both.
    scriptPaint(17, 70, "row 17");
    scriptKey("#");
    runProgram();
    ScreenShot shot = currentScreen();
    EXPECT_EQ(rowText(shot, 12).substr(4, 14), "left on row 12");
    EXPECT_EQ(rowText(shot, 23).substr(0, 14), "left on row 23");
    EXPECT_EQ(rowText(shot, 17).substr(69, 6), "row 17");
    EXPECT_EQ(folderOnDisplay(), "F3");
    EXPECT_EQ(rowText(shot, 7).substr(1, 7), "1 name1");
}

TEST_F(Dispatch, TheEditorAfterAFolderSwitchEditsTheNewFolder) {
    std::string before = readFile("F1.dat");
    scriptKey("@");
    scriptKey("c");
    // The editor asks for the shortcut's number, then its command, then its name; the last "0"
    // leaves it.
    scriptKey("4");
    scriptLine("newcmd");
    scriptLine("New");
    scriptKey("0");
    runProgram();
    EXPECT_EQ(readFile("F1.dat"), before);
    EXPECT_NE(readFile("F2.dat").find("\"newcmd\""), std::string::npos) << readFile("F2.dat");
    EXPECT_EQ(rowText(currentScreen(), 8).substr(1, 5), "4 New") << "the main screen shows the edited file";
}

TEST_F(Dispatch, ThePointerIsShownOnTheMainScreenAfterEveryPath) {
    // A command, a folder switch, the editor and its way out, and the screensaver ended by a key.
    // The click paths follow separately, as they need the mouse script.
    const char* paths[] = {"1", "@", "c0", "\x1Bx"};
    for (const char* keys : paths) {
        virtualStart();
        scriptKeys(keys);
        runProgram();
        EXPECT_TRUE(mousePointerShownForTest()) << "after keys " << keys;
    }
    virtualStart();
    scriptMouse(1, 300, 75);  // the screensaver by click hides twice
    scriptKey("x");
    runProgram();
    EXPECT_TRUE(mousePointerShownForTest()) << "after the screensaver by click";
    virtualStart();
    scriptMouse(1, 100, 75);
    scriptKey("0");
    runProgram();
    EXPECT_TRUE(mousePointerShownForTest()) << "after the editor by click";
}

TEST_F(Dispatch, WithoutAMouseDriverTheKeyboardWorksAlone) {
    setMousePresent(false);
    // Had this click been seen, cmd1 would stand in the log before cmd3.
    scriptMouse(1, 100, 45);  // no driver: nothing reports the button
    scriptKey("3");
    runProgram();
    EXPECT_EQ(commandLog, (std::vector<std::string>{"cd", "cmd3", "cd"}));
}

TEST_F(Dispatch, AfterACommandTheScreenIsClearedToBlackThenBlueAndTheFileReadAfresh) {
    // The file holds nine commands, then nine names, so the tenth field names shortcut 1. It is
    // replaced while the command runs, and "Changed" can appear only if the file is read again
    // afterwards.
    onCommand("cmd1", CommandAction{CommandAction::writeFile, "F1.dat",
                                    "a,b,c,d,e,f,g,h,i,Changed,2,3,4,5,6,7,8,9\r\n"});
    scriptKey("1");
    runProgram();
    std::vector<std::string> clears;
    // The shots of commands come in the order of the command log.
    size_t commandsRun = 0;
    // Clears made before cmd1 are left out. Every command shot moves the index on by one, also
    // those of "cd", to stay in step with the log.
    bool afterCommand = false;
    for (const ScreenShot& shot : screenShots) {
        if (shot.reason == "command") afterCommand |= commandLog.at(commandsRun++) == "cmd1";
        if (afterCommand && shot.reason.rfind("before clear", 0) == 0) clears.push_back(shot.reason);
    }
    EXPECT_EQ(clears, (std::vector<std::string>{"before clear 15/0", "before clear 15/1"}));
    EXPECT_EQ(rowText(currentScreen(), 7).substr(1, 9), "1 Changed");
}

}  // namespace
