// The "Program Change" screen over a real shortcut file.
#include "machine.h"
#include "screens.h"

namespace {

class Editor : public Machine {
protected:
    void SetUp() override {
        Machine::SetUp();
        writeFolders("", "Games", "Work", "Tools");
        writeNumberedShortcuts("Games.dat", "");
        original = readFile("Games.dat");
    }

    // The editor's screen when the given key was read: the last key screen shot
    // taken while the editor listing was up.
    ScreenShot lastListing() {
        ScreenShot found{};
        for (const ScreenShot& shot : screenShots)
            if (rowText(shot, 1).rfind("Program Change", 0) == 0) found = shot;
        return found;
    }

    std::string original;
};

// The items writeNumberedShortcuts wrote: "cmdK" and "nameK".
void numberedItems(std::string (&commands)[9], std::string (&names)[9]) {
    for (int k = 0; k < 9; ++k) {
        commands[k] = "cmd" + std::to_string(k + 1);
        names[k] = "name" + std::to_string(k + 1);
    }
}

std::string trimmed(const std::string& row) { return row.substr(0, row.find_last_not_of(' ') + 1); }

std::string listingLine(int k, const std::string& name, const std::string& command) {
    return std::to_string(k) + "-" + name + " [" + command + "]";
}

TEST_F(Editor, ListsTheFileAndLeavesOnZeroWithoutWriting) {
    scriptKey("C");
    scriptKey("0");
    runProgram();
    ScreenShot listing = lastListing();
    EXPECT_EQ(trimmed(rowText(listing, 1)), "Program Change");
    EXPECT_EQ(trimmed(rowText(listing, 2)), "0-Exit back to Orvik");
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(trimmed(rowText(listing, 2 + k)), listingLine(k, "name" + std::to_string(k), "cmd" + std::to_string(k)));
    EXPECT_EQ(trimmed(rowText(listing, 12)), "Pick program you want to change...");
    EXPECT_EQ(listing.cursorRow * 100 + listing.cursorColumn, 1301);
    EXPECT_EQ(colourRuns(listing, 5), "1-80 15/1") << "the colours the main screen's loop left";
    EXPECT_TRUE(listing.cursorVisible);
    EXPECT_EQ(readFile("Games.dat"), original);
    EXPECT_EQ(filesIn(folder), "Games.dat\nfolders.dat\n");
}

TEST_F(Editor, OtherKeysRedrawTheSameListingFromTheFile) {
    scriptKey("C");
    for (const std::string& key : {std::string("x"), std::string(" "), std::string("\r"), std::string("\x1B"),
                                   std::string("\0H", 2), std::string("10")})
        scriptKey(key);
    scriptKey("0");
    runProgram();
    int listings = 0;
    for (const ScreenShot& shot : screenShots)
        if (shot.reason == "key" && rowText(shot, 1).rfind("Program Change", 0) == 0) {
            ++listings;
            EXPECT_EQ(trimmed(rowText(shot, 5)), listingLine(3, "name3", "cmd3"));
        }
    EXPECT_EQ(listings, 7);
    EXPECT_EQ(readFile("Games.dat"), original);
}

TEST_F(Editor, SavesANewCommandAndNameAtOnce) {
    scriptKey("c");
    scriptKey("3");
    scriptLine("C:\\GAMES\\START.BAT");
    scriptLine("Games");
    scriptKey("0");
    runProgram();
    std::string commands[9], names[9];
    numberedItems(commands, names);
    commands[2] = "C:\\GAMES\\START.BAT";
    names[2] = "Games";
    EXPECT_EQ(readFile("Games.dat"), shortcutLine(commands, names));
    EXPECT_EQ(trimmed(rowText(lastListing(), 5)), "3-Games [C:\\GAMES\\START.BAT]");
    EXPECT_EQ(filesIn(folder), "Games.dat\nfolders.dat\n") << "no temporary file is left";
}

TEST_F(Editor, ThePromptsStandUnderTheListing) {
    scriptKey("c");
    scriptKey("5");
    scriptLine("run");
    scriptKey("N");  // the screen as the name is typed
    scriptLine("ame");
    scriptKey("0");
    runProgram();
    const ScreenShot* typing = nullptr;
    for (const ScreenShot& shot : screenShots)
        if (rowText(shot, 14).rfind("Type new Name: ", 0) == 0 && !typing) typing = &shot;
    ASSERT_NE(typing, nullptr);
    EXPECT_EQ(trimmed(rowText(*typing, 13)), "Type New Shortcut (Include Path):run");
    EXPECT_EQ(trimmed(rowText(*typing, 7)), listingLine(5, "name5", "cmd5")) << "the listing stays";
    EXPECT_EQ(typing->cursorRow * 100 + typing->cursorColumn, 1416);
}

TEST_F(Editor, EnterAloneEmptiesBothAndCommasStayInOneItem) {
    scriptKey("c");
    scriptKey("1");
    scriptLine("");
    scriptLine("");
    scriptKey("2");
    scriptLine("copy a,b,c");
    scriptLine("Copy, then more");
    scriptKey("0");
    runProgram();
    std::string commands[9], names[9];
    numberedItems(commands, names);
    commands[0] = names[0] = "";
    commands[1] = "copy a,b,c";
    names[1] = "Copy, then more";
    EXPECT_EQ(readFile("Games.dat"), shortcutLine(commands, names));
    EXPECT_EQ(trimmed(rowText(lastListing(), 3)), "1- []");
    EXPECT_EQ(trimmed(rowText(lastListing(), 4)), "2-Copy, then more [copy a,b,c]");
}

TEST_F(Editor, AFileWithMoreThanEighteenItemsIsSavedAsEighteen) {
    writeFile("Games.dat", std::string("a,b,c,d,e,f,g,h,i,1,2,3,4,5,6,7,8,9,extra,more\r\n"));
    scriptKey("c");
    scriptKey("9");
    scriptLine("z");
    scriptLine("Z");
    scriptKey("0");
    runProgram();
    EXPECT_EQ(readFile("Games.dat"), "\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\",\"z\",\"1\",\"2\",\"3\","
                                     "\"4\",\"5\",\"6\",\"7\",\"8\",\"Z\"\r\n");
}

TEST_F(Editor, ALongEntryPushesTheRestOfTheListingDown) {
    std::string commands[9], names[9];
    for (int k = 0; k < 9; ++k) commands[k] = "c", names[k] = "n";
    names[0] = std::string(78, 'N');     // "1-" and the name fill the row: " [" starts row 4
    commands[1] = std::string(100, 'X');  // does not fit the rest of the row: from column 1, over two rows
    writeFile("Games.dat", shortcutLine(commands, names));
    scriptKey("c");
    scriptKey("0");
    runProgram();
    ScreenShot listing = lastListing();
    EXPECT_EQ(rowText(listing, 3), "1-" + std::string(78, 'N'));
    EXPECT_EQ(trimmed(rowText(listing, 4)), " [c]");
    EXPECT_EQ(trimmed(rowText(listing, 5)), "2-n [");
    EXPECT_EQ(rowText(listing, 6), std::string(80, 'X'));
    EXPECT_EQ(trimmed(rowText(listing, 7)), std::string(20, 'X') + "]");
    EXPECT_EQ(trimmed(rowText(listing, 8)), "3-n [c]");
    EXPECT_EQ(trimmed(rowText(listing, 15)), "Pick program you want to change...");
}

TEST_F(Editor, TypedQuotesNulAndCtrlZAreMadeStorable) {
    scriptKey("c");
    scriptKey("4");
    scriptKeys("say \"hi\"\x1A!");
    scriptKey("\r");
    scriptLine("\"quoted\"");
    scriptKey("0");
    runProgram();
    std::string commands[9], names[9];
    numberedItems(commands, names);
    commands[3] = "say 'hi'!";
    names[3] = "'quoted'";
    EXPECT_EQ(readFile("Games.dat"), shortcutLine(commands, names));
}

TEST_F(Editor, AHandMadeItemWithAQuoteIsSavedSoThatItReadsBackInItsPlace) {
    writeFile("Games.dat", "say \"hi\",b,c,d,e,f,g,h,i,1,2,3,4,5,6,7,8,9\r\n");
    scriptKey("c");
    scriptKey("9");
    scriptLine("z");
    scriptLine("Z");
    scriptKey("0");
    runProgram();
    EXPECT_EQ(readFile("Games.dat").substr(0, 15), "\"say 'hi'\",\"b\",");
    EXPECT_EQ(rowText(currentScreen(), 7).substr(1, 3), "1 1") << "all 18 items still in their places";
}

}  // namespace

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Killed saves' temporary files go at start-up, for every folder's file;
// what a command leaves afterwards stays until the next start, since no
// folder is searched after start-up. A save under way (its file locked)
// always keeps its file, whatever pid its name holds.
TEST_F(Editor, TheTemporaryFilesOfKilledSavesGoAtStartUpButALiveSavesStay) {
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone);
    struct Moment {
        const char* what;
        std::string file;  // whose temporary files are left
        const char* keys;
        bool leftByCommand;  // the abandoned one appears while shortcut 1 runs, after start-up
    };
    const Moment moments[] = {
        {"start-up, the folder on display", "Games.dat", "", false},
        {"start-up, a folder not shown", "Tools.dat", "", false},
        {"the reading after a command", "Games.dat", "1", true},
        {"a folder switch", "Tools.dat", "1#", true},
        {"a save", "Games.dat", "c1x\rX\r0", false},
    };
    writeNumberedShortcuts("Tools.dat", "t");
    for (const Moment& m : moments) {
        virtualStart();
        const std::string abandoned = m.file + "." + dead + ".0.tmp", running = m.file + "." + dead + ".3.tmp";
        if (m.leftByCommand)
            onCommand("cmd1", CommandAction{CommandAction::writeFile, abandoned, "\"half"});
        else
            writeFile(abandoned, "\"half");
        writeFile(running, "\"being written");
        int held = open((folder + "/" + running).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(held, LOCK_EX), 0);
        writeFile(m.file + ".notes.tmp", "mine");
        for (const char* key = m.keys; *key; ++key) scriptKey(std::string(1, *key));
        runProgram();
        std::string names = filesIn(folder);
        EXPECT_EQ(names.find(abandoned) != std::string::npos, m.leftByCommand) << m.what << "\n" << names;
        EXPECT_NE(names.find(running), std::string::npos) << m.what << ": a live launcher's stays";
        EXPECT_NE(names.find(m.file + ".notes.tmp"), std::string::npos) << m.what << ": not a temporary file";
        close(held);
        unlink(running.c_str());
        unlink(abandoned.c_str());
    }
}

}  // namespace
