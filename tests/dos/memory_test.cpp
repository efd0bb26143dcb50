// Memory for the commands: the launcher swaps itself out while a shortcut's
// command runs and keeps only its resident part, whatever swap space the
// machine has; without any it keeps what it uses. FREE reports the largest
// free block in KiB.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "dosbox.h"
#include "fixture.h"
#include "machine.h"

namespace {

// The fixture's files with `command` as the first folder's shortcut 8.
std::string launcherDriveWith(const std::string& scenario, const std::string& command) {
    std::string drive = launcherDrive(scenario);
    FixtureFolder tools = fixtureFolders[0];
    tools.commands[7] = command;
    writeShortcutFile(drive, tools);
    return drive;
}

int freeKiB(const std::string& memOutput, const char* kind) {
    std::smatch m;
    if (!std::regex_search(memOutput, m, std::regex(std::string("(\\d+) Kb free ") + kind + " memory"))) return -1;
    return std::stoi(m[1]);
}

// Each machine gives the command all but 4 KB of what a command run through
// the interpreter without the launcher gets (628 of 632 in DOSBox): XMS,
// else EMS, else a hidden file (also when XMS is there but full, or EMS is
// full: DOSBox with 1 MiB has none to give) in %TEMP% or in the
// launcher's folder (C:\\BIN, where the path found it), which the command
// sees and which is gone afterwards. The image comes back whole: the main
// screen and the screensaver's sequence are those of a fresh start, and the
// editor saves.
TEST(DosMemory, ACommandGetsNearlyAllConventionalMemoryWhateverTheSwapSpace) {
    struct Case {
        const char* name;
        const char* dosSettings;
        const char* hog;         // a HOG run before, "" for none
        const char* temp;        // "" for no TEMP
        const char* swapFolder;  // where the swap file lies during the command, "" for none
        const char* fewer;       // the kind of memory the command finds less of
    } cases[] = {
        {"Xms", "", "", "", "", "extended"},
        {"Ems", "xms=false", "", "", "", "expanded"},
        {"TempFolder", "xms=false\nems=false", "", "C:\\TMP", "TMP", ""},
        {"LaunchersFolder", "xms=false\nems=false", "", "", "BIN", ""},
        {"XmsFull", "ems=false", "HOG X", "C:\\TMP", "TMP", ""},
        {"NoXmsEmsFull", "[dosbox]\nmemsize=1", "", "C:\\TMP", "TMP", ""},
    };
    const std::vector<uint8_t> expected = expectedPlanes(linesDrawn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string drive = launcherDriveWith(scenarioName() + c.name, "SWAPSEEN");
        std::filesystem::create_directory(onDrive(drive, "TMP"));
        writeFile(onDrive(drive, "POS\\SWAPSEEN.BAT"),
                  std::string("@FREE INSIDE.TXT\r\n@DIR /B C:\\") + (*c.swapFolder ? c.swapFolder : "TMP") +
                      " >SWAPDIR.TXT\r\n");
        // The command, the screensaver, the editor's save into shortcut 9,
        // the main screen.
        std::vector<std::string> lines = {"SNAPAT G " + std::to_string(linesDrawn) + " LINES.DMP",
                                          "COMMAND /C FREE BEFORE.TXT",
                                          "KEYS 8^exC9X^rY^r01q", "ORVIKPOS"};
        if (*c.temp) lines.insert(lines.begin(), std::string("SET TEMP=") + c.temp);
        if (*c.hog) lines.insert(lines.begin(), c.hog);
        DosBoxRun run = runDosBox(drive, lines, 30, "svga_s3", c.dosSettings);
        ASSERT_TRUE(run.finished) << run.log;
        std::string before = readFile(onDrive(drive, "POS\\BEFORE.TXT"));
        std::string inside = readFile(onDrive(drive, "POS\\INSIDE.TXT"));
        EXPECT_GE(freeKiB(inside, "conventional"), freeKiB(before, "conventional") - 4) << before << inside;
        if (*c.fewer) {
            EXPECT_LT(freeKiB(inside, c.fewer), freeKiB(before, c.fewer)) << before << inside;
        }
        std::string seen = readFile(onDrive(drive, "POS\\SWAPDIR.TXT"));
        if (*c.swapFolder) EXPECT_TRUE(std::regex_search(seen, std::regex("ORVK[0-9A-F]{4}\\.SWP"))) << seen;
        else EXPECT_EQ(seen.find(".SWP"), std::string::npos) << seen;
        EXPECT_EQ(filesIn(onDrive(drive, "TMP")), "") << "the swap file is removed";
        EXPECT_EQ(filesIn(onDrive(drive, "BIN")).find(".SWP"), std::string::npos);
        std::string planes = readFile(onDrive(drive, "POS\\LINES.DMP"));
        ASSERT_EQ(planes.size(), 4u * planeBytes) << "the frame buffer dump";
        EXPECT_EQ(firstDifference(planes, expected), "");
        FixtureFolder saved = fixtureFolders[0];
        saved.commands[7] = "SWAPSEEN";
        saved.commands[8] = "X";
        saved.names[8] = "Y";
        EXPECT_EQ(readFile(onDrive(drive, "POS\\TOOLS.DAT")), shortcutFileBytes(saved));
        ScreenShot shot = readSnapshot(onDrive(drive, "POS\\MAIN.DMP"));
        expectMainScreen(shot, 1, 8);
        EXPECT_EQ(rowText(shot, 9).substr(51, 4), "9 Y ");
    }
}

// No swap space: XMS and EMS off, and TEMP names a read-only drive, a
// floppy with 60 KB left, or a folder that is not there. The block is
// shrunk to what the launcher uses; nothing is left on the drive.
TEST(DosMemory, WithoutSwapSpaceTheCommandGetsAllButWhatTheLauncherUses) {
    struct Case {
        const char* name;
        std::vector<std::string> setUp;
    } cases[] = {
        {"ReadOnlyTemp", {"MOUNT D \"{drive}/RO\" -t cdrom >NUL", "SET TEMP=D:\\"}},
        {"FullTemp", {"IMGMOUNT A \"{drive}/FLOPPY.IMG\" -t floppy >NUL", "COPY C:\\FILLER.BIN A:\\ >NUL",
                      "SET TEMP=A:\\"}},
        {"MissingTemp", {"SET TEMP=C:\\NONE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string drive = launcherDriveWith(scenarioName() + c.name, "FREE INSIDE.TXT");
        std::filesystem::create_directory(onDrive(drive, "RO"));
        writeFile(onDrive(drive, "FLOPPY.IMG"), blankFloppy());
        writeFile(onDrive(drive, "FILLER.BIN"), std::string(100000, 'F'));
        std::vector<std::string> lines;
        for (std::string line : c.setUp) {
            size_t at = line.find("{drive}");
            if (at != std::string::npos) line.replace(at, 7, driveAsMounted(drive));
            lines.push_back(line);
        }
        for (const char* line : {"COMMAND /C FREE BEFORE.TXT", "KEYS 81q", "ORVIKPOS", "DIR /B %TEMP% >LEFT.TXT"})
            lines.push_back(line);
        DosBoxRun run = runDosBox(drive, lines, 30, "svga_s3", "xms=false\nems=false");
        ASSERT_TRUE(run.finished) << run.log;
        std::string before = readFile(onDrive(drive, "POS\\BEFORE.TXT"));
        std::string inside = readFile(onDrive(drive, "POS\\INSIDE.TXT"));
        // Code, data, stack and the texts stay, about 35 KB (of 632 KB in DOSBox).
        EXPECT_GE(freeKiB(inside, "conventional"), freeKiB(before, "conventional") - 35) << before << inside;
        EXPECT_LE(freeKiB(inside, "conventional"), freeKiB(before, "conventional") - 20) << "no swap: " << inside;
        expectMainScreen(readSnapshot(onDrive(drive, "POS\\MAIN.DMP")), 1);
        std::string left = fileExists(onDrive(drive, "POS\\LEFT.TXT")) ? readFile(onDrive(drive, "POS\\LEFT.TXT")) : "";
        EXPECT_EQ(left.find(".SWP"), std::string::npos) << left;
    }
}

bool shownOnSomeRow(const ScreenShot& shot, const std::string& text) {
    for (int row = 1; row <= screenRows; ++row)
        if (rowText(shot, row).substr(0, text.size()) == text) return true;
    return false;
}

// The image cannot come back: a command stayed resident (SPY) right above
// the shrunk block, which cannot grow back; or it deleted the swap file or
// changed a byte of it. The launcher ends with a DOS message and status 1,
// the swap space given back, instead of running damaged code.
TEST(DosMemory, WithNoWayBackTheLauncherEndsWithADosMessage) {
    const char* held = "A resident program holds the launcher's memory";
    const char* lost = "The launcher's memory could not be read back";
    const char* noSwapSpace = "xms=false\nems=false";
    struct Case {
        const char* name;
        const char* command;
        const char* dosSettings;
        const char* temp;
        const char* message;
    } cases[] = {
        {"ResidentXms", "SPY I 0", "", "", held},
        {"ResidentFile", "SPY I 0", noSwapSpace, "C:\\TMP", held},
        {"ResidentNoSwapSpace", "SPY I 0", noSwapSpace, "C:\\NONE", held},
        {"Deleted", "DEL C:\\TMP\\*.SWP", noSwapSpace, "C:\\TMP", lost},
        {"Changed", "SPOIL C:\\TMP\\*.SWP", noSwapSpace, "C:\\TMP", lost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string drive = launcherDriveWith(scenarioName() + c.name, c.command);
        std::filesystem::create_directory(onDrive(drive, "TMP"));
        std::vector<std::string> lines = {"FREE BEFORE.TXT", "KEYS 8q", "ORVIKPOS",
                                          recordExitStatus, "SNAP AFTER.DMP", "FREE AFTER.TXT"};
        if (*c.temp) lines.insert(lines.begin(), std::string("SET TEMP=") + c.temp);
        DosBoxRun run = runDosBox(drive, lines, 30, "svga_s3", c.dosSettings);
        ASSERT_TRUE(run.finished) << run.log;
        EXPECT_TRUE(exitStatusWasOne(drive)) << "exit status 1";
        EXPECT_TRUE(shownOnSomeRow(readSnapshot(onDrive(drive, "POS\\AFTER.DMP")), c.message)) << c.message;
        EXPECT_EQ(filesIn(onDrive(drive, "TMP")), "") << "the swap file is removed";
        std::string before = readFile(onDrive(drive, "POS\\BEFORE.TXT"));
        std::string after = readFile(onDrive(drive, "POS\\AFTER.TXT"));
        EXPECT_EQ(freeKiB(after, "extended"), freeKiB(before, "extended")) << "the XMS block is freed";
    }
}

// A hundred commands in a row with each swap method: what the first and the
// last command find free is the same, and once the launcher has ended DOS
// has every byte of conventional memory, XMS and EMS back that it had
// before it started; no swap file is left.
TEST(DosMemory, AHundredCommandsGiveEveryByteBackWithEachSwapMethod) {
    for (const SwapMethod& c : swapMethods) {
        SCOPED_TRACE(c.name);
        std::string drive = launcherDriveWith(scenarioName() + c.name, "AGAIN");
        std::filesystem::create_directory(onDrive(drive, "TMP"));
        writeFile(onDrive(drive, "POS\\AGAIN.BAT"),
                  "@IF EXIST COUNT.TXT GOTO counted\r\n@FREE FIRST.TXT\r\n:counted\r\n@COUNT COUNT.TXT 100\r\n"
                  "@IF ERRORLEVEL 1 GOTO last\r\n"
                  "@KEYS 8\r\n@GOTO end\r\n:last\r\n@FREE LAST.TXT\r\n@KEYS q\r\n:end\r\n");
        DosBoxRun run = runDosBox(drive, {"SET TEMP=C:\\TMP", "FREE BEFORE.TXT", "KEYS 8", "ORVIKPOS", "FREE AFTER.TXT"},
                                  180, "svga_s3", c.dosSettings);
        ASSERT_TRUE(run.finished) << run.log;
        EXPECT_EQ(readFile(onDrive(drive, "POS\\COUNT.TXT")), "100");
        EXPECT_EQ(readFile(onDrive(drive, "POS\\LAST.TXT")), readFile(onDrive(drive, "POS\\FIRST.TXT")));
        EXPECT_EQ(readFile(onDrive(drive, "POS\\AFTER.TXT")), readFile(onDrive(drive, "POS\\BEFORE.TXT")));
        EXPECT_EQ(filesIn(onDrive(drive, "TMP")), "");
    }
}

// TEMP given relative to the current folder, and a command that changes
// the current folder or drive: the swap file is read back from where it
// was written, and goes. The shortcut files are named from the root.
TEST(DosMemory, ARelativeTempHoldsWhenACommandChangesTheFolderOrTheDrive) {
    for (const char* command : {"CD SUB", "D:"}) {
        SCOPED_TRACE(command);
        std::string drive = launcherDriveWith(scenarioName() + (command[0] == 'D' ? "Drive" : "Folder"), command);
        writeFile(onDrive(drive, "POS\\FOLDERS.DAT"), "C:\\POS\\\r\nTools\r\nSystem\r\nGames\r\n");
        for (const char* folder : {"POS\\TMP", "POS\\SUB", "D"}) std::filesystem::create_directory(onDrive(drive, folder));
        DosBoxRun run = runDosBox(drive, {"MOUNT D \"" + drive + "/D\" >NUL", "SET TEMP=TMP", "KEYS 8q", "ORVIKPOS",
                                          "IF NOT ERRORLEVEL 1 ECHO zero>C:\\POS\\STATUS.TXT", "SNAP C:\\POS\\EXIT.DMP"},
                                  30, "svga_s3", "xms=false\nems=false");
        ASSERT_TRUE(run.finished) << run.log;
        EXPECT_TRUE(fileExists(onDrive(drive, "POS\\STATUS.TXT"))) << "exit status 0";
        expectExitScreen(readSnapshot(onDrive(drive, "POS\\EXIT.DMP")));
        EXPECT_EQ(filesIn(onDrive(drive, "POS\\TMP")), "") << "the swap file is removed";
    }
}

// A launcher started from a command of another one swaps to a file of its
// own name, and its start-up leaves the outer one's swap file alone: both
// come back.
TEST(DosMemory, ALauncherStartedFromACommandSwapsBesideTheOuterOne) {
    std::string drive = launcherDrive(scenarioName());
    std::filesystem::create_directory(onDrive(drive, "TMP"));
    FixtureFolder tools = fixtureFolders[0];
    tools.commands[7] = "ORVIKPOS";
    tools.commands[8] = "DIR /B C:\\TMP >INNER.TXT";
    writeShortcutFile(drive, tools);
    // Outer: 8 starts the inner one; inner: 9 lists the swap files, q quits;
    // outer: 1 takes the snapshot, q quits.
    DosBoxRun run = runDosBox(drive, {"SET TEMP=C:\\TMP", "KEYS 89q1q", "ORVIKPOS"}, 30, "svga_s3",
                              "xms=false\nems=false");
    ASSERT_TRUE(run.finished) << run.log;
    std::string inner = readFile(onDrive(drive, "POS\\INNER.TXT"));
    EXPECT_TRUE(std::regex_search(inner, std::regex("ORVK[0-9A-F]{4}\\.SWP\\s+ORVK[0-9A-F]{4}\\.SWP"))) << inner;
    expectMainScreen(readSnapshot(onDrive(drive, "POS\\MAIN.DMP")), 1);
    EXPECT_EQ(filesIn(onDrive(drive, "TMP")), "");
}

// The swap file's name holds the launcher's segment, the same in two runs
// of one set-up: the first shows it, the second starts with a stale file of
// that name (a machine reset during a command), which goes, while the swap
// file of another launcher stays.
TEST(DosMemory, AStaleSwapFileIsRemovedAtStartUp) {
    const std::vector<std::string> setUp = {"SET TEMP=C:\\TMP"};
    const char* noSwapSpace = "xms=false\nems=false";
    std::string first = launcherDriveWith(scenarioName() + "Name", "DIR /B C:\\TMP >NAME.TXT");
    std::filesystem::create_directory(onDrive(first, "TMP"));
    std::vector<std::string> lines = setUp;
    for (const char* line : {"KEYS 8q", "ORVIKPOS"}) lines.push_back(line);
    ASSERT_TRUE(runDosBox(first, lines, 30, "svga_s3", noSwapSpace).finished);
    std::smatch m;
    std::string seen = readFile(onDrive(first, "POS\\NAME.TXT"));
    ASSERT_TRUE(std::regex_search(seen, m, std::regex("ORVK[0-9A-F]{4}\\.SWP"))) << seen;
    std::string name = m[0];
    std::string other = name == "ORVK0000.SWP" ? "ORVK0001.SWP" : "ORVK0000.SWP";

    std::string second = launcherDrive(scenarioName() + "Stale");
    std::filesystem::create_directory(onDrive(second, "TMP"));
    writeFile(onDrive(second, "TMP\\" + name), "left by a reset");
    writeFile(onDrive(second, "TMP\\" + other), "another launcher's");
    lines = setUp;
    for (const char* line : {"KEYS q", "ORVIKPOS"}) lines.push_back(line);
    ASSERT_TRUE(runDosBox(second, lines, 30, "svga_s3", noSwapSpace).finished);
    EXPECT_EQ(filesIn(onDrive(second, "TMP")), other + "\n");
}

}  // namespace
