// Hostile settings and shortcut files, as real files: each gives the main
// screen or the error screen, then the exit screen, never a crash or a hang,
// with memory in proportion to what is read.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "machine.h"
#include "memory.h"

namespace {

enum Place { regularFile, directory, fifo, symbolicLink };
enum Outcome { mainScreen, errorScreen, eitherScreen };

struct HostileFile {
    const char* what;
    const char* file;  // "folders.dat" or "Games.dat"
    Place place;
    std::string bytes;  // the content, or the link's target
    Outcome expected;
    std::string command1;  // when the main screen comes: what key 1 runs
    std::string name1;     // and how entry 1 begins on row 7, from column 2
};

std::string quotedLine(const std::vector<std::string>& items) {
    std::string line;
    for (size_t i = 0; i < items.size(); ++i) line += (i ? ",\"" : "\"") + items[i] + "\"";
    return line + "\r\n";
}

std::vector<std::string> numberedItems() {
    std::vector<std::string> items;
    for (int k = 1; k <= 9; ++k) items.push_back("cmd" + std::to_string(k));
    for (int k = 1; k <= 9; ++k) items.push_back("name" + std::to_string(k));
    return items;
}

std::string withItem(int index, const std::string& value) {
    std::vector<std::string> items = numberedItems();
    items[static_cast<size_t>(index)] = value;
    return quotedLine(items);
}

std::string manyItems(int count) {
    std::string bytes;
    for (int i = 1; i <= count; ++i) bytes += "item" + std::to_string(i) + "\r\n";
    return bytes;
}

// Every byte value but Ctrl-Z, in an order that repeats nothing short.
std::string garbage(size_t count, bool withCtrlZ) {
    std::string bytes;
    uint32_t state = 12345;
    while (bytes.size() < count) {
        state = state * 1103515245u + 12345u;
        char byte = static_cast<char>(state >> 16);
        if (byte == '\x1A' && !withCtrlZ) continue;
        bytes += byte;
    }
    return bytes;
}

std::string interleaved(const std::string& bytes, char between) {
    std::string mixed;
    for (char c : bytes) mixed += std::string(1, between) + c;
    return mixed + between;
}

const size_t mebibyte = 1 << 20;

std::vector<HostileFile> hostileFiles() {
    const std::string line = quotedLine(numberedItems());
    std::string halfLine = line.substr(0, line.find("\"cmd9\""));
    return {
        {"a 1 MiB command and a 1 MiB name", "Games.dat", regularFile,
         [] {
             std::vector<std::string> items = numberedItems();
             items[0] = std::string(mebibyte, 'c');
             items[9] = std::string(mebibyte, 'n');
             return quotedLine(items);
         }(),
         mainScreen, std::string(mebibyte, 'c'), ""},
        {"100 000 items", "Games.dat", regularFile, manyItems(100000), mainScreen, "item1", "1 item10"},
        {"binary garbage without Ctrl-Z", "Games.dat", regularFile, garbage(64 << 10, false), eitherScreen, "", ""},
        {"binary garbage", "Games.dat", regularFile, garbage(64 << 10, true), eitherScreen, "", ""},
        {"a NUL before every byte", "Games.dat", regularFile, interleaved(line, '\0'), mainScreen, "cmd1", "1 name1"},
        {"a Ctrl-Z before every byte", "Games.dat", regularFile, interleaved(line, '\x1A'), errorScreen, "", ""},
        {"a Ctrl-Z after the eighth item", "Games.dat", regularFile, halfLine + "\x1A" + line, errorScreen, "", ""},
        {"NUL and Ctrl-Z after the 18 items", "Games.dat", regularFile, line + std::string("\0\x1A\0", 3),
         mainScreen, "cmd1", "1 name1"},
        {"NUL bytes inside an item", "Games.dat", regularFile, withItem(9, std::string("na\0me\0", 6)), mainScreen,
         "cmd1", "1 name "},
        {"1 MiB without a separator", "Games.dat", regularFile, std::string(mebibyte, 'x'), errorScreen, "", ""},
        {"1 MiB inside an unclosed quote", "Games.dat", regularFile, "\"" + std::string(mebibyte, 'x'), errorScreen,
         "", ""},
        {"1 MiB of line ends", "Games.dat", regularFile, std::string(mebibyte, '\r'), mainScreen, "", "1  "},
        {"1 MiB of commas", "Games.dat", regularFile, std::string(mebibyte, ','), mainScreen, "", "1  "},
        {"1 MiB of spaces", "Games.dat", regularFile, std::string(mebibyte, ' '), errorScreen, "", ""},
        {"1 MiB of line feeds", "Games.dat", regularFile, std::string(mebibyte, '\n'), errorScreen, "", ""},
        {"a directory", "Games.dat", directory, "", errorScreen, "", ""},
        {"a FIFO without a writer", "Games.dat", fifo, "", errorScreen, "", ""},
        {"a link to an endless device", "Games.dat", symbolicLink, "/dev/zero", errorScreen, "", ""},
        {"a link to itself", "Games.dat", symbolicLink, "Games.dat", errorScreen, "", ""},
        {"a link to a terminal", "Games.dat", symbolicLink, "/dev/tty", errorScreen, "", ""},
        {"folders.dat is a directory", "folders.dat", directory, "", errorScreen, "", ""},
        {"folders.dat is a FIFO", "folders.dat", fifo, "", errorScreen, "", ""},
        {"a 1 MiB base path", "folders.dat", regularFile, std::string(mebibyte, 'b') + "\r\nGames\r\nWork\r\nTools\r\n",
         errorScreen, "", ""},
        {"a base path of path separators", "folders.dat", regularFile,
         std::string(8192, '/') + "\r\nGames\r\nWork\r\nTools\r\n", errorScreen, "", ""},
    };
}

void place(const HostileFile& h) {
    unlink(h.file);
    rmdir(h.file);
    switch (h.place) {
    case regularFile:
        writeFile(h.file, h.bytes);
        break;
    case directory:
        mkdir(h.file, 0755);
        break;
    case fifo:
        mkfifo(h.file, 0644);
        break;
    case symbolicLink:
        if (symlink(h.bytes.c_str(), h.file) != 0) perror("symlink");
        break;
    }
}

bool errorScreenWasShown() {
    for (const ScreenShot& shot : screenShots)
        if (rowText(shot, 1).rfind("Something horribly wrong happened", 0) == 0) return true;
    return false;
}

class HostileFiles : public Machine {};

TEST_F(HostileFiles, EachGivesTheMainOrTheErrorScreenThenTheExitScreen) {
    bool measurable = peakMemoryMeasurable();
    for (const HostileFile& h : hostileFiles()) {
        virtualStart();
        writeFolders("", "Games", "Work", "Tools");
        writeNumberedShortcuts("Games.dat", "");
        place(h);
        scriptKey("1");
        scriptKey("Q");
        scriptKey("x");  // leaves the error screen when the file gives one
        long before = currentMemoryKiB();
        resetPeakMemory();
        ProgramOutcome outcome = runProgram();
        long grown = peakMemoryKiB() - before;

        EXPECT_TRUE(outcome.ended) << h.what;
        EXPECT_EQ(outcome.status, errorScreenWasShown() ? 1 : 0) << h.what;
        EXPECT_EQ(rowText(currentScreen(), 1).find("Orvik Professional OS v3.2"), 25u)
            << h.what << ": the exit screen ends it\n" << screenText(currentScreen());
        bool error = errorScreenWasShown();
        if (h.expected == errorScreen) {
            EXPECT_TRUE(error) << h.what;
        }
        if (h.expected == mainScreen) {
            EXPECT_FALSE(error) << h.what;
            ASSERT_GE(commandLog.size(), 2u) << h.what;
            EXPECT_EQ(commandLog[0], "cd") << h.what << ": the main screen was drawn";
            EXPECT_TRUE(commandLog[1] == h.command1) << h.what << ": key 1 ran a command of "
                                                     << commandLog[1].size() << " bytes";
            bool nameShown = false;
            for (const ScreenShot& shot : screenShots)
                nameShown |= shot.reason == "key" && rowText(shot, 7).substr(1, h.name1.size()) == h.name1;
            EXPECT_TRUE(nameShown) << h.what << ": entry 1 begins \"" << h.name1 << "\"";
        }
        if (measurable) {
            long allowed = 32 * 1024 + 8 * static_cast<long>(h.bytes.size() / 1024);
            EXPECT_LT(grown, allowed) << h.what << ": peak memory grew by " << grown << " KiB";
        }
        commandLog.clear();
        screenShots.clear();
        unlink(h.file);
        rmdir(h.file);
    }
}

// A save from a hostile file writes exactly 18 items, the long ones whole.
TEST_F(HostileFiles, ASaveWritesEighteenItemsWholeWhateverWasRead) {
    struct Save {
        const char* what;
        std::string before;
        std::vector<std::string> after;  // the 18 items of the saved file
    };
    std::vector<std::string> longOnes = numberedItems();
    longOnes[4] = std::string(mebibyte, 'c');
    longOnes[13] = std::string(mebibyte, 'n');
    std::vector<std::string> savedLong = longOnes;
    savedLong[0] = "new";
    savedLong[9] = "New";
    std::vector<std::string> firstOfMany;
    for (int i = 1; i <= 18; ++i) firstOfMany.push_back("item" + std::to_string(i));
    firstOfMany[0] = "new";
    firstOfMany[9] = "New";
    std::vector<std::string> withoutNul = numberedItems();
    withoutNul[0] = "new";
    withoutNul[9] = "New";
    withoutNul[17] = "name";
    const Save saves[] = {
        {"1 MiB items", quotedLine(longOnes), savedLong},
        {"100 000 items", manyItems(100000), firstOfMany},
        {"NUL bytes and a Ctrl-Z after the line", withItem(17, std::string("na\0me", 5)) + "\x1A" + "junk",
         withoutNul},
    };
    for (const Save& s : saves) {
        virtualStart();
        writeFolders("", "Games", "Work", "Tools");
        writeFile("Games.dat", s.before);
        scriptKey("c");
        scriptKey("1");
        scriptLine("new");
        scriptLine("New");
        scriptKey("0");
        scriptKey("Q");
        ProgramOutcome outcome = runProgram();
        EXPECT_TRUE(outcome.ended) << s.what;
        EXPECT_FALSE(errorScreenWasShown()) << s.what;
        EXPECT_TRUE(readFile("Games.dat") == quotedLine(s.after)) << s.what << ": the saved file holds "
                                                                 << readFile("Games.dat").size() << " bytes";
        EXPECT_EQ(filesIn(folder), "Games.dat\nfolders.dat\n") << s.what;
    }
}

}  // namespace
