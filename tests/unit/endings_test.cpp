// Start-up, the error screen for every failure, and the exit screen.
#include <sys/stat.h>

#include "machine.h"
#include "screens.h"

namespace {

class Endings : public Machine {
protected:
    void SetUp() override {
        Machine::SetUp();
        writeFolders("", "Games", "Work", "Tools");
        writeNumberedShortcuts("Games.dat", "");
        writeNumberedShortcuts("Work.dat", "w");
    }
};

std::string trimmed(const std::string& row) { return row.substr(0, row.find_last_not_of(' ') + 1); }

ScreenShot exitScreen() {
    ScreenShot s = blankScreen(7, 0);
    paint(s, 1, 1, std::string(25, ' ') + "Orvik Professional OS v3.2" + std::string(29, ' '), 15, 4);
    paint(s, 3, 1, " This program was written to be a simple GUI for old DOS based systems", 15, 0);
    paint(s, 4, 1, " that can't run Windows.  If you would like a copy of the source, please", 15, 0);
    paint(s, 5, 1, " contact the creator through https://orvikpos.org", 15, 0);
    paintRepeated(s, 6, 1, 80, ' ', 15, 4);
    return s;
}

const ScreenShot* errorScreenShown() {
    for (const ScreenShot& shot : screenShots)
        if (shot.reason == "key" && rowText(shot, 1).rfind("Something horribly wrong happened", 0) == 0) return &shot;
    return nullptr;
}

// What the screen held when it was first cleared.
const ScreenShot* beforeFirstClear() {
    for (const ScreenShot& shot : screenShots)
        if (shot.reason.rfind("before clear", 0) == 0) return &shot;
    return nullptr;
}

TEST_F(Endings, QuitLeavesTheExitScreenAndStatusZero) {
    scriptKey("Q");
    ProgramOutcome outcome = runProgram();
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 0);
    ScreenShot shot = currentScreen();
    expectRows(shot, exitScreen(), 1, 25);
    EXPECT_EQ(shot.cursorRow * 100 + shot.cursorColumn, 701);
    EXPECT_TRUE(shot.cursorVisible);
}

TEST_F(Endings, StartUpWritesItsMessagesBeforeTheFirstClear) {
    runProgram();
    const ScreenShot* before = beforeFirstClear();
    ASSERT_NE(before, nullptr);
    const char* messages[] = {"Initialize Setting File", "Initialize Screen", "Getting Mouse Data",
                              "Open the Shortcut file"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(trimmed(rowText(*before, i + 1)), messages[i]);
    EXPECT_EQ(colourRuns(*before, 1), "1-80 7/0");
    EXPECT_EQ(colourRuns(*before, 3), "1-18 15/1, 19-80 7/0");
}

TEST_F(Endings, WithoutAMouseDriverStartUpSaysSoAndGoesOn) {
    setMousePresent(false);
    scriptKey("3");
    runProgram();
    EXPECT_EQ(commandLog, (std::vector<std::string>{"cd", "cmd3", "cd"})) << "the keyboard works as usual";
    const ScreenShot* before = beforeFirstClear();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(trimmed(rowText(*before, 4)), "Mouse not found");
    EXPECT_EQ(trimmed(rowText(*before, 5)), "Open the Shortcut file");
}

struct Failure {
    const char* what;
    void (*arrange)();
    const char* keys;
    const char* file;  // what the error names
    const char* cause;
};

void noFolders() { unlink("folders.dat"); }
void shortFolders() { writeFile("folders.dat", "base\r\nGames\r\nWork\r\n"); }
void noShortcuts() { unlink("Games.dat"); }
void shortShortcuts() { writeFile("Games.dat", "1,2,3,4,5,6,7,8,9,a,b,c,d,e,f,g,h\r\n"); }
void lfShortcuts() { writeFile("Games.dat", "1\n2\n3\n4\n5\n6\n7\n8\n9\na\nb\nc\nd\ne\nf\ng\nh\ni\n"); }
void noInterpreter() { setInterpreterMissing(true); }
void commandCannotStart() { onCommand("cmd4", CommandAction{CommandAction::failToStart, "", ""}); }
void commandRemovesFile() { onCommand("cmd2", CommandAction{CommandAction::removeFile, "Games.dat", ""}); }
void commandTruncatesFile() { onCommand("cmd2", CommandAction{CommandAction::writeFile, "Games.dat", "\"a\",\"b\"\r\n"}); }
void fileGoneBeforeEditor() { onCommand("cd", CommandAction{CommandAction::removeFile, "Games.dat", ""}); }
void noGraphics() { setGraphicsAvailable(false); }
void nothing() {}

TEST_F(Endings, EveryRunTimeErrorShowsTheErrorScreenThenTheExitScreen) {
    const char* const missing = "No such file or directory";
    const char* const noInterpreterCause = "cannot run the command interpreter";
    const Failure failures[] = {
        {"no folders.dat", noFolders, "x", "folders.dat", missing},
        {"folders.dat with three items", shortFolders, "x", "folders.dat", "3 items, 4 needed"},
        {"no shortcut file at start", noShortcuts, "x", "Games.dat", missing},
        {"a shortcut file of 17 items", shortShortcuts, "x", "Games.dat", "17 items, 18 needed"},
        {"a shortcut file with LF line ends", lfShortcuts, "x", "Games.dat",
         "lines end in LF alone; every line must end in CR LF"},
        {"a folder switch to a missing file", nothing, "#x", "Tools.dat", missing},
        {"the interpreter cannot start for cd", noInterpreter, "x", "interpreter", noInterpreterCause},
        {"a shortcut's command cannot start", commandCannotStart, "4x", "interpreter", noInterpreterCause},
        {"a command removes the shortcut file", commandRemovesFile, "2x", "Games.dat", missing},
        {"a command truncates the shortcut file", commandTruncatesFile, "2x", "Games.dat", "2 items, 18 needed"},
        {"the editor finds no file", fileGoneBeforeEditor, "Cx", "Games.dat", missing},
        {"the display cannot show graphics", noGraphics, "\x1Bx", "", "the display shows no graphics"},
    };
    for (const Failure& f : failures) {
        virtualStart();
        f.arrange();
        scriptKeys(f.keys);
        scriptKey("1");  // must not reach anything after the exit screen
        ProgramOutcome outcome = runProgram();
        EXPECT_TRUE(outcome.ended) << f.what;
        EXPECT_EQ(outcome.status, 1) << f.what;
        EXPECT_EQ(outcome.file, f.file) << f.what;
        EXPECT_EQ(outcome.cause, f.cause) << f.what;
        const ScreenShot* error = errorScreenShown();
        ASSERT_NE(error, nullptr) << f.what << "\n" << screenText(currentScreen());
        EXPECT_EQ(trimmed(rowText(*error, 2)),
                  "Please send an e-mail to maintainers@orvikpos.org describing what happened.")
            << f.what;
        EXPECT_EQ(colourRuns(*error, 1), "1-80 7/0") << f.what;
        EXPECT_EQ(error->mode, 0) << f.what;
        EXPECT_EQ(trimmed(rowText(*error, 3)), "") << f.what;
        expectRows(currentScreen(), exitScreen(), 1, 25);
        EXPECT_FALSE(mousePointerShownForTest()) << f.what;
        writeFolders("", "Games", "Work", "Tools");
        writeNumberedShortcuts("Games.dat", "");
    }
}

TEST_F(Endings, WithoutFoldersOnlyTheFirstMessageComesBeforeTheErrorScreen) {
    unlink("folders.dat");
    scriptKey(std::string("\0H", 2));  // any key leaves the error screen, an extended one too
    ProgramOutcome outcome = runProgram();
    EXPECT_TRUE(outcome.ended);
    const ScreenShot* before = beforeFirstClear();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(trimmed(rowText(*before, 1)), "Initialize Setting File");
    EXPECT_EQ(trimmed(rowText(*before, 2)), "");
    EXPECT_EQ(before->reason, "before clear 7/0") << "the error screen's clear";
}

TEST_F(Endings, ASaveThatCannotWriteLeavesTheOldFileWhole) {
    std::string before = readFile("Games.dat");
    chmod("Games.dat", 0444);
    scriptKey("c");
    scriptKey("1");
    scriptLine("new");
    scriptLine("New");
    scriptKey("0");
    ProgramOutcome outcome = runProgram();
    EXPECT_TRUE(outcome.ended);
    EXPECT_NE(errorScreenShown(), nullptr);
    EXPECT_EQ(readFile("Games.dat"), before);
    EXPECT_EQ(filesIn(folder), "Games.dat\nWork.dat\nfolders.dat\n");
}

}  // namespace
