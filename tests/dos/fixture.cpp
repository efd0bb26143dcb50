#include "fixture.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/common/line.h"

#include "dosbox.h"
#include "machine.h"

const FixtureFolder fixtureFolders[3] = {
    {"Tools", "TOOLS.DAT",
     {"SNAP MAIN.DMP", "SHOW", "VER", "MEM", "DIR /W", "EDIT", "", "", ""},
     {"Snapshot", "Hello", "Version", "Memory", "Directory", "Editor", "Shell", "", ""}},
    {"System", "SYSTEM.DAT",
     {"SNAP FOLDER2.DMP", "", "", "", "", "", "", "", ""},
     {"Second snapshot", "Nothing", "", "", "", "", "", "", "Last"}},
    {"Games", "GAMES.DAT",
     {"SNAP FOLDER3.DMP", "", "", "", "", "", "", "", ""},
     {"Third", "", "", "", "", "", "", "", ""}},
};

std::string shortcutFileBytes(const FixtureFolder& folder) { return shortcutLine(folder.commands, folder.names); }

void writeShortcutFile(const std::string& drive, const FixtureFolder& folder) {
    writeFile(onDrive(drive, std::string("POS\\") + folder.file), shortcutFileBytes(folder));
}

void writeLauncherFiles(const std::string& drive) {
    // By hand, as a DOS user would: one unquoted item a line, the base path empty.
    writeFile(onDrive(drive, "POS\\FOLDERS.DAT"), "\r\nTools\r\nSystem\r\nGames\r\n");
    for (const FixtureFolder& folder : fixtureFolders) writeShortcutFile(drive, folder);
    writeFile(onDrive(drive, "POS\\SHOW.BAT"), "@ECHO Hello from a shortcut\r\n@SNAP OVER.DMP\r\n");
}

const char* const recordExitStatus = "IF ERRORLEVEL 1 ECHO one>STATUS.TXT";

bool exitStatusWasOne(const std::string& drive) {
    return readFile(onDrive(drive, "POS\\STATUS.TXT")).rfind("one", 0) == 0;
}

std::string scenarioName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

std::string launcherDrive(const std::string& scenario) {
    std::string drive = freshDrive(scenario);
    writeLauncherFiles(drive);
    return drive;
}

ScreenShot expectedFixtureScreen(int folder, const ScreenShot& shot) {
    MainScreenContent content;
    const FixtureFolder& shown = fixtureFolders[folder - 1];
    for (int k = 0; k < 9; ++k) content.names[k] = shown.names[k];
    for (int f = 0; f < 3; ++f) content.folders[f] = fixtureFolders[f].name;
    content.currentFolder = shown.name;
    content.directory = "C:\\POS";
    content.time = rowText(shot, 1).substr(0, 8);
    content.date = rowText(shot, 1).substr(70, 10);
    return expectedMainScreenOnDos(content);
}

ScreenShot expectedMainScreenOnDos(const MainScreenContent& content) {
    ScreenShot expected = expectedMainScreen(content);
    // The directory line is the interpreter's output, in its colours.
    if (interpreterColour != 0)
        for (size_t i = 0; i < content.directory.size(); ++i) expected.cells[19][i].colour = interpreterColour;
    return expected;
}

void expectMainScreen(const ScreenShot& shot, int folder, int lastRow) {
    std::string title = rowText(shot, 1);
    EXPECT_TRUE(std::regex_match(title.substr(0, 8), std::regex("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]")))
        << "time text: " << title;
    EXPECT_TRUE(std::regex_match(title.substr(70, 10), std::regex("(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])-[0-9]{4}")))
        << "date text: " << title;
    expectRows(shot, expectedFixtureScreen(folder, shot), 1, lastRow);
}

ScreenShot expectedExitScreen() {
    ScreenShot s = blankScreen(7, 0);
    paint(s, 1, 1, std::string(25, ' ') + "Orvik Professional OS v3.2" + std::string(29, ' '), 15, 4);
    paint(s, 3, 1, " This program was written to be a simple GUI for old DOS based systems", 15, 0);
    paint(s, 4, 1, " that can't run Windows.  If you would like a copy of the source, please", 15, 0);
    paint(s, 5, 1, std::string(" contact the creator through ") + ORVIK_CONTACT_WEB, 15, 0);
    paint(s, 6, 1, std::string(80, ' '), 15, 4);
    return s;
}

void expectExitScreen(const ScreenShot& shot) {
    expectRows(shot, expectedExitScreen(), 1, 25);
    EXPECT_EQ(shot.cursorRow, 7);
    EXPECT_EQ(shot.cursorColumn, 1);
    EXPECT_TRUE(shot.cursorVisible);
    EXPECT_EQ(shot.mode, 3);
}

std::vector<uint8_t> expectedPlanes(int lines) {
    std::vector<uint8_t> colours(graphicsWidth * graphicsHeight, 0);
    uint32_t state = 0x50000;
    auto draw = [&state] {
        state = (state * 16598013u + 12820163u) % (1u << 24);
        return state;
    };
    for (int i = 0; i < lines; ++i) {
        int x = static_cast<int>(draw() * 800ull >> 24) + 1;
        int y = static_cast<int>(draw() * 800ull >> 24) + 1;
        int c = static_cast<int>(draw() * 15ull >> 24) + 1;
        LineWalk walk;
        startLine(walk, 350, 350, x, y);
        if (!clipLine(walk)) continue;
        for (; walk.left > 0; stepLine(walk)) colours[walk.y * graphicsWidth + walk.x] = static_cast<uint8_t>(c);
    }
    std::vector<uint8_t> planes(4 * planeBytes, 0);
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < graphicsWidth * graphicsHeight; ++i)
            if (colours[i] >> p & 1) planes[p * planeBytes + i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    return planes;
}

std::string firstDifference(const std::string& actual, const std::vector<uint8_t>& expected) {
    int differing = 0;
    std::string first;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (static_cast<uint8_t>(actual[i]) == expected[i]) continue;
        if (differing++ == 0) {
            size_t inPlane = i % planeBytes;
            first = "plane " + std::to_string(i / planeBytes) + ", pixels from (" +
                    std::to_string(inPlane % 80 * 8) + ", " + std::to_string(inPlane / 80) + ")";
        }
    }
    return differing == 0 ? "" : std::to_string(differing) + " bytes differ, the first at " + first;
}

// A blank 160 KB floppy (FAT12, one side, 8 sectors a track, 40 tracks).
std::string blankFloppy() {
    std::string image(160 * 1024, '\0');
    const unsigned char boot[] = {0xEB, 0x3C, 0x90, 'O', 'R', 'V', 'I', 'K', 'T', 'S', 'T',
                                  0x00, 0x02,  // 512 bytes a sector
                                  0x01,        // a sector a cluster
                                  0x01, 0x00,  // one reserved sector
                                  0x02,        // two FATs
                                  0x40, 0x00,  // 64 root entries
                                  0x40, 0x01,  // 320 sectors
                                  0xFE,        // the media byte
                                  0x01, 0x00,  // a sector a FAT
                                  0x08, 0x00, 0x01, 0x00};  // sectors a track, heads
    for (size_t i = 0; i < sizeof boot; ++i) image[i] = static_cast<char>(boot[i]);
    image[510] = static_cast<char>(0x55);
    image[511] = static_cast<char>(0xAA);
    for (int fat = 0; fat < 2; ++fat) {
        image[512 * (1 + fat)] = static_cast<char>(0xFE);
        image[512 * (1 + fat) + 1] = image[512 * (1 + fat) + 2] = static_cast<char>(0xFF);
    }
    return image;
}

FloppyEntry floppyEntry(const std::string& image, const std::string& name83) {
    const size_t rootStart = 3 * 512, rootBytes = 64 * 32;
    for (size_t at = rootStart; at + 32 <= rootStart + rootBytes && at + 32 <= image.size(); at += 32) {
        if (image[at] == 0) break;
        if (image.compare(at, 11, name83) != 0) continue;
        auto byte = [&](size_t i) { return static_cast<long>(static_cast<uint8_t>(image[at + i])); };
        return {byte(28) | byte(29) << 8 | byte(30) << 16 | byte(31) << 24, byte(26) | byte(27) << 8};
    }
    return {-1, -1};
}

const SwapMethod swapMethods[3] = {{"Xms", ""}, {"Ems", "xms=false"}, {"File", "xms=false\nems=false"}};
