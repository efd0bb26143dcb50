// Folder switches by key and by click, and a folder without its shortcut file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "fixture.h"

// The pointer over a cell: its colours through the masks 77FFh and 7700h.
static void pointerOver(ExpectedScreen& screen, int row, int column) {
    ExpectedCell& cell = screen.cells[row - 1][column - 1];
    cell.foreground = 7 - (cell.foreground & 7);
    cell.background = 7 - cell.background;
}

TEST(FoldersOnATerminal, FolderKeysAndTheFolderRowSwitchFolders) {
    Fixture fixture = standardFixture();
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    struct Switch {
        const char* key;  // nullptr: a click
        int row, column;
        int folder;
    };
    const Switch switches[] = {
        {"@", 0, 0, 2}, {"#", 0, 0, 3}, {nullptr, 15, 40, 2}, {nullptr, 13, 3, 1}, {nullptr, 14, 70, 3}, {"!", 0, 0, 1},
    };
    int pointerRow = 13, pointerColumn = 41;
    for (const Switch& change : switches) {
        if (change.key != nullptr) {
            typeKeys(launcher, change.key);
        } else {
            clickAt(launcher, change.row, change.column);
            pointerRow = change.row;
            pointerColumn = change.column;
        }
        const std::string& name = fixture.folderNames[change.folder - 1];
        EXPECT_TRUE(waitForGlyphs(launcher, 6, 30, "Current Folder: " + name));
        ExpectedScreen expected = expectedMainScreen(fixture, change.folder);
        expected.cells[13 - 1][41 - 1] = ExpectedCell{' ', 15, 1, true};
        pointerOver(expected, pointerRow, pointerColumn);
        // Redrawn without a clear: the longer name of the folder before may stay behind on row 6.
        for (int c = 46; c <= 60; ++c) expected.cells[6 - 1][c - 1].compared = false;
        EXPECT_EQ(waitForScreen(launcher, expected), "")
            << "to folder " << change.folder << (change.key ? std::string(" by ") + change.key : " by a click");
    }
    stopLauncher(launcher);
    removeFixture(fixture);
}

TEST(FoldersOnATerminal, FolderWithoutItsShortcutFileIsTheErrorScreen) {
    Fixture fixture = standardFixture();
    unlink((fixture.folder + "/Beta.dat").c_str());
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    typeKeys(launcher, "@");
    EXPECT_TRUE(waitForGlyphs(launcher, 1, 1,
                              "Something horribly wrong happened, something that I did NOT expect."));
    EXPECT_TRUE(waitForGlyphs(launcher, 2, 1, "Please send an e-mail to "));
    for (int c = 1; c <= 80; ++c) {
        SeenCell cell = seenCell(launcher.emulator, 1, c);
        EXPECT_EQ(cell.foreground, 7) << "column " << c;
        EXPECT_EQ(cell.background, 0) << "column " << c;
    }
    EXPECT_EQ(seenGlyphs(launcher.emulator, 3), std::string(80, ' '));
    EXPECT_FALSE(launcher.ended);
    stopLauncher(launcher);
    removeFixture(fixture);
}

// The example folders that `make run` starts in: every folder shows.
TEST(FoldersOnATerminal, TheExampleFoldersAllShow) {
    Fixture fixture = standardFixture();
    const char* const files[] = {"folders.dat", "Everyday.dat", "System.dat", "Files.dat"};
    for (const char* file : files)
        writeBytes(fixture.folder + "/" + file, readBytes(std::string(ORVIK_EXAMPLES) + "/" + file));
    Launcher launcher;
    startLauncher(launcher, fixture.folder);
    struct Shown {
        const char* key;
        const char* folder;
        const char* firstName;
    };
    const Shown folders[] = {{"", "Everyday", "Files in this folder"},
                             {"@", "System", "System information"},
                             {"#", "Files", "Home folder"},
                             {"!", "Everyday", "Files in this folder"}};
    for (const Shown& shown : folders) {
        typeKeys(launcher, shown.key);
        EXPECT_TRUE(waitForGlyphs(launcher, 6, 30, std::string("Current Folder: ") + shown.folder)) << shown.folder;
        EXPECT_TRUE(waitForGlyphs(launcher, 7, 2, std::string("1 ") + shown.firstName)) << shown.folder;
    }
    EXPECT_EQ(seenGlyphs(launcher.emulator, 15, 2, 11), "1 Everyday");
    stopLauncher(launcher);
    removeFixture(fixture);
}

// Held down over a folder entry, the button re-reads that folder pass after
// pass; the screen shows it meanwhile, and after the release keys act again.
TEST(FoldersOnATerminal, AButtonHeldOverAFolderShowsItUntilReleased) {
    Fixture fixture = standardFixture();
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    typeKeys(launcher, "\x1b[<0;30;15M");
    EXPECT_TRUE(waitForGlyphs(launcher, 6, 30, "Current Folder: Beta"));
    pumpFor(launcher, 300);  // held over passes of the main loop
    EXPECT_FALSE(launcher.ended);
    typeKeys(launcher, "\x1b[<0;30;15m#");
    EXPECT_TRUE(waitForGlyphs(launcher, 6, 30, "Current Folder: Gamma"));
    stopLauncher(launcher);
    removeFixture(fixture);
}

namespace {

// The fixture's settings and shortcut files moved into the folder; the
// current folder keeps none.
void moveSettingsTo(const Fixture& fixture, const std::string& folder, const std::string& basePath) {
    std::string command = "mkdir -p '" + folder + "' && cd '" + fixture.folder + "' && mv *.dat '" +
                          folder + "'";
    ASSERT_EQ(system(command.c_str()), 0);
    std::string settings = "\"" + basePath + "\"\r\n";
    for (const std::string& name : fixture.folderNames) settings += "\"" + name + "\"\r\n";
    writeBytes(folder + "/folders.dat", settings);
}

}  // namespace

// Without a folders.dat in the current folder the user's configuration
// folder's is read, its relative base path taken from there; commands and
// the directory line stay in the folder the launcher was started in.
TEST(SettingsFolder, FoundThroughXdgConfigHomeOrHomeWhenTheCurrentFolderHasNone) {
    struct Case {
        const char* what;
        const char* xdg;   // nullptr: not set
        const char* under;  // the settings' folder below the fixture's
        const char* base;   // "": relative; "ABS": the settings folder, absolute
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME set", "/xdg", "/xdg/orvikpos", ""},
        {"XDG_CONFIG_HOME empty", "", "/.config/orvikpos", ""},
        {"XDG_CONFIG_HOME not set", nullptr, "/.config/orvikpos", ""},
        {"an absolute base path", nullptr, "/.config/orvikpos", "ABS"},
    };
    for (const Case& c : cases) {
        Fixture fixture = standardFixture();
        std::string settingsFolder = fixture.folder + c.under;
        moveSettingsTo(fixture, settingsFolder, std::string(c.base) == "ABS" ? settingsFolder + "/" : "");
        LaunchSettings settings;
        if (c.xdg != nullptr) settings.environment.push_back("XDG_CONFIG_HOME=" + (*c.xdg ? fixture.folder + c.xdg : ""));
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture, settings)) << c.what << "\n" << screenDump(launcher);
        EXPECT_EQ(waitForScreen(launcher, expectedMainScreen(fixture, 1)), "") << c.what << ": the started-in folder on row 20";
        typeKeys(launcher, "5");
        EXPECT_TRUE(waitForFile(launcher, ranFile(fixture, 5))) << c.what << ": the command runs in the started-in folder";
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

// The current folder's folders.dat always wins; with neither the error
// says where it looked.
TEST(SettingsFolder, TheCurrentFolderWinsAndNeitherIsAnError) {
    Fixture fixture = standardFixture();
    const std::string config = fixture.folder + "/.config/orvikpos";
    ASSERT_EQ(system(("mkdir -p '" + config + "' && cp '" + fixture.folder + "'/*.dat '" + config + "'").c_str()), 0);
    Shortcuts elsewhere = fixture.shortcuts[0];
    elsewhere.names[0] = "From the configuration folder";
    writeBytes(config + "/Alpha.dat", shortcutLine(elsewhere));
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    EXPECT_EQ(waitForScreen(launcher, expectedMainScreen(fixture, 1)), "") << "the current folder's files";
    stopLauncher(launcher);

    const std::string xdg = fixture.folder + "/empty";
    const char* const settingsVariables[] = {nullptr, "XDG_CONFIG_HOME"};
    unlink((fixture.folder + "/folders.dat").c_str());
    unlink((config + "/folders.dat").c_str());
    for (const char* variable : settingsVariables) {
        LaunchSettings settings;
        if (variable != nullptr) settings.environment.push_back(std::string(variable) + "=" + xdg);
        Launcher failing;
        startLauncher(failing, fixture.folder, settings);
        ASSERT_TRUE(waitForGlyphs(failing, 1, 1, "Something horribly wrong happened"));
        typeKeys(failing, "x");
        ASSERT_TRUE(waitForExit(failing));
        takeInTheRest(failing);
        std::string where = variable != nullptr ? xdg + "/orvikpos" : "~/.config/orvikpos";
        EXPECT_TRUE(writtenLast(failing, "orvikpos: folders.dat: not in the current directory nor in " + where + "\r\n"));
        stopLauncher(failing);
    }
    removeFixture(fixture);
}
