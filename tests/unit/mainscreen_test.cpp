// The main screen drawn whole, and the cells it leaves as they were.
#include "machine.h"
#include "screens.h"

namespace {

class MainScreen : public Machine {
protected:
    void SetUp() override {
        Machine::SetUp();
        writeFolders("", "Games", "Work", "Tools");
        onCommand("cd", CommandAction{CommandAction::print, "C:\\ORVIK", ""});
    }

    void writeNames(const std::string (&names)[9], const char* file = "Games.dat") {
        std::string commands[9];
        writeFile(file, shortcutLine(commands, names));
    }

    ScreenShot mainScreenAfterStart() {
        ProgramOutcome outcome = runProgram();
        EXPECT_TRUE(outcome.scriptRanOut);
        return currentScreen();
    }
};

TEST_F(MainScreen, NamesThatFitAreDrawnAsTheLayoutGives) {
    MainScreenContent content;
    const std::string names[9] = {"Editor", "Mail", "Spreadsheet", "Paint", "Terminal", "Backup", "Games", "Chess", "Quit"};
    for (int k = 0; k < 9; ++k) content.names[k] = names[k];
    content.folders[0] = "Games", content.folders[1] = "Work", content.folders[2] = "Tools";
    content.currentFolder = "Games";
    content.directory = "C:\\ORVIK";
    writeNames(names);
    ScreenShot shot = mainScreenAfterStart();
    expectRows(shot, expectedMainScreen(content), 1, 25);
    EXPECT_FALSE(shot.cursorVisible) << "the main screen hides the cursor";
}

TEST_F(MainScreen, EmptyNamesLeaveTheirDigitAndSpace) {
    const std::string names[9];
    writeNames(names);
    ScreenShot shot = mainScreenAfterStart();
    EXPECT_EQ(rowText(shot, 7).substr(1, 25), "1 " + std::string(23, ' '));
    EXPECT_EQ(rowText(shot, 9).substr(51, 3), "9  ");
}

TEST_F(MainScreen, ALongerNameIsOverwrittenByTheNextEntry) {
    std::string names[9];
    names[0] = std::string(30, 'A');  // 25 columns to entry 2; fits its room of 77
    names[1] = "B";
    writeNames(names);
    ScreenShot shot = mainScreenAfterStart();
    // Columns 4-26 from entry 1, entry 2 from column 27, then entry 1's tail from 30 on.
    EXPECT_EQ(rowText(shot, 7).substr(0, 40), "\xBA" "1 " + std::string(23, 'A') + "2 B" + std::string(4, 'A') +
                                                  std::string(7, ' '));
    EXPECT_EQ(colourRuns(shot, 7).substr(0, 14), "1-1 4/0, 2-33 ");
}

TEST_F(MainScreen, ANameLongerThanItsRoomStartsOnTheNextRow) {
    std::string names[9];
    names[2] = std::string(28, 'C');  // room from column 54 is 27
    names[8] = std::string(30, 'N');  // a third-column name on row 9 lands on row 10
    writeNames(names);
    ScreenShot shot = mainScreenAfterStart();
    EXPECT_EQ(rowText(shot, 7).substr(51, 3), "3  ") << "only the digit and space stay on row 7";
    // On row 8 the long name covers columns 1-28 and entries 4 and 5 then overwrite it.
    EXPECT_EQ(rowText(shot, 8).substr(0, 28), "C4 " + std::string(23, 'C') + "5 ");
    EXPECT_EQ(colourRuns(shot, 8).substr(0, 5), "1-28 ");
    // Row 10: the action labels overwrite the name that came down from row 9.
    EXPECT_EQ(rowText(shot, 10).substr(0, 30), "N=|Change A Shortcut|=NNNN=|Sc");
    EXPECT_EQ(rowText(shot, 9).substr(51, 3), "9  ");
}

TEST_F(MainScreen, ALongThirdFolderNamePushesTheDirectoryLineDown) {
    writeFolders("", "Games", "Work", std::string(28, 'T'));
    const std::string names[9];
    writeNames(names);
    ScreenShot shot = mainScreenAfterStart();
    EXPECT_EQ(rowText(shot, 16).substr(0, 29), std::string(28, 'T') + "\xC4");
    EXPECT_EQ(rowText(shot, 20).substr(0, 18), "CURRENT DIRECTORY:");
    EXPECT_EQ(rowText(shot, 21).substr(0, 9), "C:\\ORVIK ");
    EXPECT_EQ(rowText(shot, 19), std::string(80, ' '));
}

TEST_F(MainScreen, ALongCurrentFolderIsWrittenFromRowSeven) {
    std::string folder(36, 'F');
    writeFolders("", folder, "Work", "Tools");
    const std::string names[9] = {"one"};
    writeNames(names, (folder + ".dat").c_str());
    ScreenShot shot = mainScreenAfterStart();
    EXPECT_EQ(rowText(shot, 6).substr(29, 17), "Current Folder: \xC4");
    EXPECT_EQ(rowText(shot, 7).substr(0, 40), "F1 one" + std::string(20, 'F') + "2 " + std::string(8, 'F') + "  " +
                                                  std::string(2, ' '));
    EXPECT_EQ(colourRuns(shot, 7).substr(0, 19), "1-1 15/4, 2-6 15/0,");
}

TEST_F(MainScreen, TheClockLineFollowsTheClockAndLeavesTheTitle) {
    const std::string names[9];
    writeNames(names);
    setClock("23:59:58", "12-31-1999");
    ScreenShot shot = mainScreenAfterStart();
    EXPECT_EQ(rowText(shot, 1), "23:59:58" + std::string(26, ' ') + "OrvikPOS v3.2" + std::string(23, ' ') + "12-31-1999");
}

}  // namespace
