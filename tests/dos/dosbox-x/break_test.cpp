// Ctrl-Break and Ctrl-C typed on DOSBox-X's keyboard, which DOS finds as
// breaks itself, with BREAK ON: at the main screen, at the typed-line
// prompt, in the screensaver and as a command ends. The launcher goes on
// each time, ends through its exit screen with status 0, and DOS has every
// byte of memory back that it had before.
#include <gtest/gtest.h>

#include <filesystem>

#include "dosbox.h"
#include "fixture.h"
#include "machine.h"

namespace {

// A run ends as soon as its steps are done (about 10 s alone); the bound
// only has to outlast a machine busy with every other scenario at once,
// and three runs of a test must fit in its ctest time-out.
const int breakRunSeconds = 75;

bool shownOnSomeRow(const ScreenShot& shot, const std::string& text) {
    for (int row = 1; row <= screenRows; ++row)
        if (rowText(shot, row).find(text) != std::string::npos) return true;
    return false;
}

// The fixture with shortcut 8's command, TEMP and its folder.
std::string breakDrive(const std::string& scenario, const std::string& command) {
    std::string drive = launcherDrive(scenario);
    std::filesystem::create_directory(onDrive(drive, "TMP"));
    FixtureFolder tools = fixtureFolders[0];
    tools.commands[7] = command;
    writeShortcutFile(drive, tools);
    return drive;
}

// The keys typed at the prompt (third key check: C, 9, then the line) and
// what they save into shortcut 9: the breaks type nothing. The editor's
// list comes back after the save; 0 leaves it for the main screen.
const char* const typedAtPrompt = "keys X^b^cY^rZ^b^cW^r";

void expectSavedAtPrompt(const std::string& drive, const std::string& command) {
    EXPECT_TRUE(shownOnSomeRow(readSnapshot(onDrive(drive, "POS\\PROMPT.DMP")), "Type New Shortcut"))
        << "the keys came at the prompt";
    FixtureFolder saved = fixtureFolders[0];
    saved.commands[7] = command;
    saved.commands[8] = "XY";
    saved.names[8] = "ZW";
    EXPECT_EQ(readFile(onDrive(drive, "POS\\TOOLS.DAT")), shortcutFileBytes(saved)) << "the line as typed";
}

// Each case ends with shortcut 1 over the main screen and q, from a
// launcher that has taken the breaks as if they were not there.
TEST(DosBoxXBreak, AtEachPointTheLauncherGoesOnAndEndsThroughItsExitScreen) {
    struct Case {
        const char* name;
        const char* snapshotAt;  // SNAPAT's arguments: when the first step may come
        const char* keysBefore;  // for KEYS, "" for none
        std::vector<std::string> steps;
    } cases[] = {
        {"MainScreen", "T 1 SEEN.DMP", "", {"after POS\\SEEN.DMP", "keys ^b^c"}},
        {"Prompt", "t 3 PROMPT.DMP", "C9", {"after POS\\PROMPT.DMP", typedAtPrompt, "after-change POS\\TOOLS.DAT", "keys 0"}},
        {"Screensaver", "T 1 SEEN.DMP", "",
         {"after POS\\SEEN.DMP", "keys ^e", "after-mode graphics", "keys ^b", "keys x", "after-mode text"}},
        // The file swap's read-back is the slowest: the break comes as the
        // command ends or during it.
        {"CommandEnd", "T 1 SEEN.DMP", "", {"after POS\\SEEN.DMP", "keys 8", "after POS\\WAIT.DMP 4009", "keys ^b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string drive = breakDrive(scenarioName() + c.name, "SNAP WAIT.DMP");
        std::vector<std::string> lines = {"BREAK ON", "SET TEMP=C:\\TMP", std::string("SNAPAT ") + c.snapshotAt};
        if (*c.keysBefore) lines.push_back(std::string("KEYS ") + c.keysBefore);
        for (const char* line : {"ORVIKPOS", recordExitStatus, "SNAP EXIT.DMP"}) lines.push_back(line);
        std::vector<std::string> steps = c.steps;
        for (const char* step : {"keys 1", "after POS\\MAIN.DMP 4009", "keys q"}) steps.push_back(step);
        DosBoxRun run = runDosBoxTyping(drive, lines, steps, "xms=false\nems=false", breakRunSeconds);
        if (!run.finished) {
            ADD_FAILURE() << "the launcher did not go on through the steps:\n" << run.log;
            continue;
        }
        ScreenShot main = readSnapshot(onDrive(drive, "POS\\MAIN.DMP"));
        if (c.name[0] == 'P') {
            expectSavedAtPrompt(drive, "SNAP WAIT.DMP");
            expectMainScreen(main, 1, 8);
            EXPECT_EQ(rowText(main, 9).substr(51, 5), "9 ZW ");
            expectRows(main, expectedFixtureScreen(1, main), 10, screenRows);
        } else {
            expectMainScreen(main, 1);
        }
        expectExitScreen(readSnapshot(onDrive(drive, "POS\\EXIT.DMP")));
        EXPECT_FALSE(exitStatusWasOne(drive)) << "exit status 0";
        EXPECT_EQ(filesIn(onDrive(drive, "TMP")), "") << "no swap file is left";
    }
}

// All of it in one run with each swap method, and a hundred commands that
// each leave a Ctrl-C ahead of the key of the next, for DOS to find as the
// command ends (the typing is the batch file's last line: a break found
// between its lines would stop it). FREE comes after SNAPAT, which stays
// resident.
TEST(DosBoxXBreak, AHundredCommandsAndBreaksAtEachPointGiveEveryByteBackWithEachSwapMethod) {
    for (const SwapMethod& c : swapMethods) {
        SCOPED_TRACE(c.name);
        std::string drive = breakDrive(scenarioName() + c.name, "AGAIN");
        writeFile(onDrive(drive, "POS\\AGAIN.BAT"), "@COUNT COUNT.TXT 100\r\n@IF NOT ERRORLEVEL 1 KEYS ^x2E038\r\n");
        std::vector<std::string> lines = {"BREAK ON", "SET TEMP=C:\\TMP", "SNAPAT t 3 PROMPT.DMP", "FREE BEFORE.TXT",
                                          "KEYS C9", "ORVIKPOS", recordExitStatus, "SNAP EXIT.DMP", "FREE AFTER.TXT"};
        std::vector<std::string> steps = {
            "after POS\\PROMPT.DMP", typedAtPrompt, "after-change POS\\TOOLS.DAT", "keys 0",  // the prompt
            "keys ^b^c",                                                                 // the main screen
            "keys ^e", "after-mode graphics", "keys ^b", "keys x", "after-mode text",    // the screensaver
            "keys 8", "after POS\\COUNT.TXT 3",                                          // a hundred commands
            "keys 1", "after POS\\MAIN.DMP 4009", "keys ^b",                             // as one ends
            "keys @1", "after POS\\FOLDER2.DMP 4009", "keys q"};
        DosBoxRun run = runDosBoxTyping(drive, lines, steps, c.dosSettings, breakRunSeconds);
        if (!run.finished) {
            ADD_FAILURE() << "the launcher did not go on through the steps:\n" << run.log;
            continue;
        }
        expectSavedAtPrompt(drive, "AGAIN");
        EXPECT_EQ(readFile(onDrive(drive, "POS\\COUNT.TXT")), "100");
        expectMainScreen(readSnapshot(onDrive(drive, "POS\\FOLDER2.DMP")), 2);
        expectExitScreen(readSnapshot(onDrive(drive, "POS\\EXIT.DMP")));
        EXPECT_FALSE(exitStatusWasOne(drive)) << "exit status 0";
        EXPECT_EQ(readFile(onDrive(drive, "POS\\AFTER.TXT")), readFile(onDrive(drive, "POS\\BEFORE.TXT")));
        EXPECT_EQ(filesIn(onDrive(drive, "TMP")), "") << "no swap file is left";
    }
}

}  // namespace
