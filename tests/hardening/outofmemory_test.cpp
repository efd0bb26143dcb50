// Running out of memory for a text is a run-time error like any other: the
// error screen, then the exit screen.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "fixture.h"
#include "memory.h"
#include "spawn.h"

namespace {

// The address space a launcher takes at its main screen, in bytes.
rlim_t addressSpaceAtMainScreen() {
    Fixture fixture = standardFixture();
    Launcher launcher;
    rlim_t size = 0;
    if (startAtMainScreen(launcher, fixture)) {
        std::string status = readBytes("/proc/" + std::to_string(launcher.pid) + "/status");
        size_t at = status.find("VmSize:");
        if (at != std::string::npos) size = static_cast<rlim_t>(atol(status.c_str() + at + 7)) * 1024;
    }
    stopLauncher(launcher);
    removeFixture(fixture);
    return size;
}

TEST(OutOfMemory, ATextTooLargeForTheMemoryLeftIsTheErrorScreen) {
    // AddressSanitizer needs its whole address space: there its own limit on
    // an allocation stands in for the memory that runs out.
    const bool limitAllocations = underAddressSanitizer();
    rlim_t base = limitAllocations ? 0 : addressSpaceAtMainScreen();
    ASSERT_TRUE(limitAllocations || base > 0);
    const std::string huge(32 << 20, 'x');
    struct Case {
        const char* what;
        const char* file;
        std::string bytes;
    };
    const Case cases[] = {
        {"a 32 MiB name", "Alpha.dat", "\"" + huge + "\"\r\n" + std::string(17 * 3, ',')},
        {"a 32 MiB third folder name", "folders.dat", "\"\"\r\nAlpha\r\nBeta\r\n" + huge + "\r\n"},
    };
    for (const Case& c : cases) {
        Fixture fixture = standardFixture();
        writeBytes(fixture.folder + "/" + c.file, c.bytes);
        ChildSetup setup;
        if (limitAllocations)
            setup.failAllocationsOver = 16 << 20;
        else
            setup.addressSpaceLimit = base + (16 << 20);
        Launcher launcher;
        startLauncherWith(launcher, fixture.folder, LaunchSettings(), setup);
        EXPECT_TRUE(errorScreenShown(launcher, 10000)) << c.what << "\n" << screenDump(launcher);
        typeKeys(launcher, "x");
        EXPECT_TRUE(waitForExit(launcher)) << c.what;
        EXPECT_TRUE(WIFEXITED(launcher.status) && WEXITSTATUS(launcher.status) == 1)
            << c.what << ": status " << launcher.status;
        takeInTheRest(launcher);
        EXPECT_TRUE(writtenLast(launcher, "orvikpos: out of memory\r\n")) << c.what;
        EXPECT_EQ(seenGlyphs(launcher.emulator, 1, 26, 51), "Orvik Professional OS v3.2") << c.what;
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}


// Waits until some row begins with the glyphs (a long listing scrolls).
bool waitForRowStarting(Launcher& launcher, const std::string& glyphs, int milliseconds = 10000) {
    int64_t until = millisecondsNow() + milliseconds;
    do {
        for (int row = 1; row <= 25; ++row)
            if (seenGlyphs(launcher.emulator, row).compare(0, glyphs.size(), glyphs) == 0) return true;
        pumpFor(launcher, 20);
    } while (millisecondsNow() < until && !launcher.ended);
    return false;
}

// The editor's line of a shortcut file with a name of 1 MiB needs a
// 2 MiB text: with nothing over 1 MiB to be had, the save fails after its
// file was opened. Neither the error screen nor the exit after it may put
// the unfinished file in the old one's place.
TEST(OutOfMemory, ASaveCutShortLeavesTheOldFileWholeThroughTheExit) {
    Fixture fixture = standardFixture();
    fixture.shortcuts[0].names[8] = std::string(1 << 20, 'n');
    writeShortcutFile(fixture, 1);
    const std::string file = fixture.folder + "/Alpha.dat";
    const std::string before = readBytes(file);
    const std::string listing = folderListing(fixture.folder);
    ChildSetup setup;
    setup.failAllocationsOver = 1 << 20;
    Launcher launcher;
    startLauncherWith(launcher, fixture.folder, LaunchSettings(), setup);
    ASSERT_TRUE(waitForGlyphs(launcher, 1, 3, ":", 10000)) << screenDump(launcher);
    typeKeys(launcher, "C");
    ASSERT_TRUE(waitForRowStarting(launcher, "Pick program you want to change...")) << screenDump(launcher);
    typeKeys(launcher, "1");
    ASSERT_TRUE(waitForRowStarting(launcher, "Type New Shortcut (Include Path):")) << screenDump(launcher);
    typeKeys(launcher, "new command\r");
    ASSERT_TRUE(waitForRowStarting(launcher, "Type new Name: ")) << screenDump(launcher);
    typeKeys(launcher, "new name\r");
    ASSERT_TRUE(errorScreenShown(launcher, 10000)) << screenDump(launcher);
    EXPECT_EQ(readBytes(file), before) << "at the error screen";
    typeKeys(launcher, "x");
    EXPECT_TRUE(waitForExit(launcher));
    EXPECT_TRUE(WIFEXITED(launcher.status) && WEXITSTATUS(launcher.status) == 1) << "status " << launcher.status;
    EXPECT_EQ(seenGlyphs(launcher.emulator, 1, 26, 51), "Orvik Professional OS v3.2");
    EXPECT_EQ(readBytes(file).size(), before.size()) << "after the exit";
    EXPECT_TRUE(readBytes(file) == before) << "after the exit";
    EXPECT_EQ(folderListing(fixture.folder), listing) << "no temporary file is left";
    stopLauncher(launcher);
    removeFixture(fixture);
}

}  // namespace
