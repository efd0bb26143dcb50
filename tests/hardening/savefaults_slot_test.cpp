// The file slot's one rule for a write, on the virtual platform with real
// files: only the close of the writing channel puts the new file in the old
// one's place; every other end of the write leaves the old file whole.
#include <string>

#include "machine.h"
#include "memory.h"
#include "platform/platform.h"

namespace {

class SaveSlot : public Machine {};

enum Ending { closeWritingChannel, closeOtherChannel, closeEverything, programEnd, runTimeError };

struct WriteEnding {
    const char* what;
    Ending ending;
    bool commits;
};

TEST_F(SaveSlot, OnlyTheCloseOfTheWritingChannelCommits) {
    const WriteEnding endings[] = {
        {"closeFile(1) after the whole write", closeWritingChannel, true},
        {"closeFile(2), then closeAll", closeOtherChannel, false},
        {"closeAll", closeEverything, false},
        {"endProgram", programEnd, false},
        {"a run-time error", runTimeError, false},
    };
    for (const WriteEnding& e : endings) {
        writeFile("Games.dat", "old line\r\n");
        openWrite(Text("Games.dat"), 1);
        writeFileBytes("new line\r\n", 10);
        try {
            switch (e.ending) {
            case closeWritingChannel:
                closeFile(1);
                break;
            case closeOtherChannel:
                closeFile(2);
                EXPECT_EQ(readFile("Games.dat"), "old line\r\n") << e.what << ": another channel is ignored";
                closeAll();
                break;
            case closeEverything:
                closeAll();
                break;
            case programEnd:
                endProgram();
            case runTimeError:
                runtimeError("a test's error");
            }
        } catch (...) {
            // The virtual program end, or the script's end at the error screen.
        }
        EXPECT_EQ(readFile("Games.dat"), e.commits ? "new line\r\n" : "old line\r\n") << e.what;
        EXPECT_EQ(filesIn(folder), "Games.dat\n") << e.what << ": no temporary file is left";
        closeAll();
    }
}

// The editor's save of a shortcut file whose line needs more memory than is
// left: the error screen, a key, the exit screen, and the old file whole.
TEST_F(SaveSlot, ASaveCutShortByTheMemoryLeftIsDiscardedAtTheExit) {
    writeFolders("", "Games", "Work", "Tools");
    std::string commands[9], names[9];
    for (int k = 0; k < 9; ++k) commands[k] = "cmd" + std::to_string(k + 1), names[k] = "name";
    names[8] = std::string(1 << 20, 'n');
    writeFile("Games.dat", shortcutLine(commands, names));
    const std::string before = readFile("Games.dat");
    scriptKey("c");
    scriptKey("1");
    scriptLine("new command");
    scriptLine("new name");
    scriptKey("x");
    failTextAllocationsOver(1 << 20);
    ProgramOutcome outcome = runProgram();
    failTextAllocationsOver(0);
    EXPECT_TRUE(outcome.ended);
    bool errorScreen = false;
    for (const ScreenShot& shot : screenShots)
        errorScreen |= rowText(shot, 1).rfind("Something horribly wrong happened", 0) == 0;
    EXPECT_TRUE(errorScreen);
    EXPECT_EQ(rowText(currentScreen(), 1).substr(25, 26), "Orvik Professional OS v3.2");
    EXPECT_TRUE(readFile("Games.dat") == before) << "the file holds " << readFile("Games.dat").size() << " bytes";
    EXPECT_EQ(filesIn(folder), "Games.dat\nfolders.dat\n");
}

}  // namespace
