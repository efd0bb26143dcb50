// Commands that go wrong on the real launcher: an interpreter that cannot
// start, commands that delete, truncate or replace the shortcut file, and
// a Ctrl-C as a command ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixture.h"
#include "spawn.h"

namespace {

// The failure's line, if given, is the last the launcher writes.
void leaveThroughTheExitScreen(Launcher& launcher, const std::string& what, const std::string& failure = "") {
    typeKeys(launcher, "x");
    EXPECT_TRUE(waitForExit(launcher)) << what;
    EXPECT_TRUE(WIFEXITED(launcher.status) && WEXITSTATUS(launcher.status) == 1) << what;
    EXPECT_EQ(seenGlyphs(launcher.emulator, 1, 26, 51), "Orvik Professional OS v3.2") << what;
    if (failure.empty()) return;
    takeInTheRest(launcher);
    EXPECT_TRUE(writtenLast(launcher, failure + "\r\n")) << what;
}

TEST(CommandFaults, AnInterpreterThatCannotStartIsTheErrorScreen) {
    struct Interpreter {
        const char* what;
        const char* content;  // nullptr: a folder; "": a link to nowhere
        mode_t mode;
        const char* why;  // the system's words for the error
        bool byName = false;  // COMSPEC names it without a path; it is not on PATH
    };
    const Interpreter interpreters[] = {
        {"a folder", nullptr, 0755, "Permission denied"},
        {"a file without execute permission", "#!/bin/sh\nexec /bin/sh \"$@\"\n", 0644, "Permission denied"},
        {"a script whose own interpreter is missing", "#!/no/such/shell\n", 0755, "No such file or directory"},
        {"a link to nowhere", "", 0755, "No such file or directory"},
        // No program at all: they must not be handed to /bin/sh as scripts.
        {"a broken program file", "\x7f" "ELF\x02\x01\x01garbage", 0755, "Exec format error"},
        {"a text file with the execute bit and no #! line", "touch interpreter-ran\n", 0755, "Exec format error"},
        // Found on PATH or not at all, as a shell finds it: never in the current folder.
        {"a name not on PATH that the current folder holds", "#!/bin/sh\ntouch interpreter-ran\n", 0755,
         "No such file or directory", true},
    };
    for (const Interpreter& i : interpreters) {
        Fixture fixture = standardFixture();
        std::string path = fixture.folder + "/interpreter";
        if (i.content == nullptr) {
            mkdir(path.c_str(), i.mode);
        } else if (i.content[0] == 0) {
            ASSERT_EQ(symlink((fixture.folder + "/gone").c_str(), path.c_str()), 0);
        } else {
            writeBytes(path, i.content);
            chmod(path.c_str(), i.mode);
        }
        LaunchSettings settings;
        settings.comspec = i.byName ? "interpreter" : path;
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture, settings)) << i.what;
        typeKeys(launcher, "5");
        EXPECT_TRUE(errorScreenShown(launcher)) << i.what;
        EXPECT_FALSE(fileExists(fixture.folder + "/Alpha-ran5")) << i.what;
        EXPECT_FALSE(fileExists(fixture.folder + "/interpreter-ran")) << i.what << ": run as a script";
        leaveThroughTheExitScreen(launcher, i.what,
                                  "orvikpos: " + settings.comspec + ": cannot run the command interpreter: " + i.why);
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

TEST(CommandFaults, ACommandChangingTheShortcutFileIsSeenAtTheNextRedraw) {
    std::string replacement = "printf '%s\\r\\n'";
    for (int k = 1; k <= 9; ++k) replacement += " c" + std::to_string(k);
    for (int k = 1; k <= 9; ++k) replacement += " N" + std::to_string(k);
    struct Change {
        const char* what;
        std::string command;
        bool errorScreen;  // else the new names are shown
        const char* why;   // after "Alpha.dat: " on stderr; nullptr: not looked at
    };
    const Change changes[] = {
        {"deleted", "rm Alpha.dat", true, "No such file or directory"},
        {"truncated to two items", "printf 'a,b\\r\\n' > Alpha.dat", true, "2 items, 18 needed"},
        {"emptied", ": > Alpha.dat", true, "0 items, 18 needed"},
        {"cut in the middle of its line", "head -c 100 Alpha.dat > cut && mv cut Alpha.dat", true, nullptr},
        {"replaced by a folder", "rm Alpha.dat && mkdir Alpha.dat", true, "Is a directory"},
        {"replaced by a FIFO", "rm Alpha.dat && mkfifo Alpha.dat", true, "not a regular file"},
        {"replaced by a link to an endless device", "ln -sf /dev/zero Alpha.dat", true, "not a regular file"},
        {"rewritten with new items", replacement + " > Alpha.dat", false, nullptr},
        {"replaced by a new file", "mv Alpha.dat old.dat && " + replacement + " > Alpha.dat", false, nullptr},
    };
    for (const Change& c : changes) {
        Fixture fixture = standardFixture();
        fixture.shortcuts[0].commands[6] = c.command;
        writeShortcutFile(fixture, 1);
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture)) << c.what;
        typeKeys(launcher, "7");
        if (c.errorScreen) {
            EXPECT_TRUE(errorScreenShown(launcher)) << c.what;
            leaveThroughTheExitScreen(launcher, c.what, c.why ? std::string("orvikpos: Alpha.dat: ") + c.why : "");
        } else {
            EXPECT_TRUE(waitForGlyphs(launcher, 7, 2, "1 N1")) << c.what;
            EXPECT_TRUE(waitForGlyphs(launcher, 9, 52, "9 N9 ")) << c.what;
            typeKeys(launcher, "q");
            EXPECT_TRUE(waitForExit(launcher)) << c.what;
        }
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

// Until the raw mode is back, Ctrl-C and Ctrl-\ are signals, and on a slow
// line taking it back waits for the output to drain: typed as the command
// ends, they are dropped, and the main screen comes back.
TEST(CommandFaults, ACtrlCAsTheCommandEndsOnASlowLineEndsNothing) {
    for (const char* key : {"\x03", "\x1c"}) {
        std::string what = key[0] == 3 ? "Ctrl-C" : "Ctrl-\\";
        Fixture fixture = standardFixture();
        ChildSetup setup;
        setup.drainMilliseconds = 1000;
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreenWith(launcher, fixture.folder, LaunchSettings(), setup)) << what;
        typeKeys(launcher, "1");
        ASSERT_TRUE(waitForFile(launcher, fixture.folder + "/Alpha-ran1", 5000)) << what;
        pumpFor(launcher, 300);  // the command has ended; the launcher waits for the drain
        typeKeys(launcher, key);
        EXPECT_TRUE(waitForGlyphs(launcher, 20, 1, fixture.folder)) << what;
        typeKeys(launcher, "@");
        EXPECT_TRUE(waitForGlyphs(launcher, 6, 30, "Current Folder: Beta")) << what;
        EXPECT_FALSE(launcher.ended) << what;
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

}  // namespace
