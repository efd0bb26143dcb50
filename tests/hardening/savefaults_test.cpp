// A save that cannot be made, on the real launcher: the error screen, the
// old file byte for byte, no temporary file beside it, then the exit screen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixture.h"
#include "spawn.h"

namespace {

enum Fault { fileSizeLimit, readOnlyFile, readOnlyFolder, fullDisk, directoryInItsPlace };

struct SaveFault {
    const char* what;
    Fault fault;
};

// The editor on shortcut 1, a new command and name typed; true once the
// name's Enter is sent.
bool editShortcutOne(Launcher& launcher, const std::string& what) {
    typeKeys(launcher, "C");
    if (!waitForGlyphs(launcher, 1, 1, "Program Change")) return false;
    EXPECT_TRUE(waitForGlyphs(launcher, 3, 1, "1-One [touch Alpha-ran1]")) << what;
    typeKeys(launcher, "1");
    if (!waitForGlyphs(launcher, 13, 1, "Type New Shortcut (Include Path):")) return false;
    typeKeys(launcher, "echo a much longer command than before\r");
    if (!waitForGlyphs(launcher, 14, 1, "Type new Name: ")) return false;
    typeKeys(launcher, "A new name\r");
    return true;
}

TEST(SaveFaults, EachGivesTheErrorScreenAndLeavesTheOldFileWhole) {
    const SaveFault faults[] = {
        {"the file size limit is below the new line", fileSizeLimit},
        {"the shortcut file has no write permission", readOnlyFile},
        {"the folder is not writable by the launcher's user", readOnlyFolder},
        {"the file system is full", fullDisk},
        {"a directory took the file's place while editing", directoryInItsPlace},
    };
    std::string notSetUp;
    for (const SaveFault& f : faults) {
        Fixture fixture = standardFixture();
        std::string files = fixture.folder;
        ChildSetup setup;
        switch (f.fault) {
        case fileSizeLimit:
            setup.fileSizeLimit = 64;
            break;
        case readOnlyFile:
            chmod((fixture.folder + "/Alpha.dat").c_str(), 0444);
            break;
        case readOnlyFolder:
            // Root writes anywhere: the launcher runs as nobody where the tests run as root.
            chmod((fixture.folder + "/Alpha.dat").c_str(), 0666);
            chmod(fixture.folder.c_str(), geteuid() == 0 ? 0755 : 0555);
            setup.asNobody = true;
            break;
        case fullDisk:
            files = fixture.folder + "/disk";
            setup.fullDisk = files;
            setup.filesOnDisk = {{"Alpha.dat", shortcutLine(fixture.shortcuts[0])}};
            writeBytes(fixture.folder + "/folders.dat", "\"disk/\"\r\nAlpha\r\nBeta\r\nGamma\r\n");
            break;
        case directoryInItsPlace:
            break;
        }
        Launcher launcher;
        bool started = startAtMainScreenWith(launcher, fixture.folder, LaunchSettings(), setup);
        if (!started && launcher.ended && WIFEXITED(launcher.status) &&
            WEXITSTATUS(launcher.status) == setupUnavailable) {
            notSetUp += std::string(notSetUp.empty() ? "" : "; ") + f.what;
            stopLauncher(launcher);
            chmod(fixture.folder.c_str(), 0700);
            removeFixture(fixture);
            continue;
        }
        ASSERT_TRUE(started) << f.what;
        std::string file = pathSeenBy(launcher, files + "/Alpha.dat");
        std::string before = readBytes(file);
        std::string listing = folderListing(pathSeenBy(launcher, files));
        ASSERT_FALSE(before.empty()) << f.what;

        if (f.fault == directoryInItsPlace) {
            typeKeys(launcher, "C");
            ASSERT_TRUE(waitForGlyphs(launcher, 1, 1, "Program Change")) << f.what;
            ASSERT_EQ(unlink(file.c_str()), 0);
            ASSERT_EQ(mkdir(file.c_str(), 0755), 0);
            typeKeys(launcher, "1new\rname\r");
        } else {
            ASSERT_TRUE(editShortcutOne(launcher, f.what)) << f.what << "\n" << screenDump(launcher);
        }
        EXPECT_TRUE(errorScreenShown(launcher)) << f.what;
        if (f.fault != directoryInItsPlace) {
            EXPECT_EQ(readBytes(file), before) << f.what << ": the old file stays as it was";
        }
        EXPECT_EQ(folderListing(pathSeenBy(launcher, files)), listing) << f.what << ": no temporary file is left";
        struct stat status;
        EXPECT_EQ(stat(file.c_str(), &status), 0) << f.what;
        if (f.fault == readOnlyFile) {
            EXPECT_EQ(status.st_mode & 07777, 0444u) << f.what << ": the file keeps its permissions";
        }

        typeKeys(launcher, "x");
        EXPECT_TRUE(waitForExit(launcher)) << f.what;
        EXPECT_TRUE(WIFEXITED(launcher.status) && WEXITSTATUS(launcher.status) == 0) << f.what;
        EXPECT_EQ(seenGlyphs(launcher.emulator, 1, 26, 51), "Orvik Professional OS v3.2") << f.what;
        stopLauncher(launcher);
        chmod(fixture.folder.c_str(), 0700);
        removeFixture(fixture);
    }
    if (notSetUp.empty()) return;
    std::string reason = "cannot be set up here (no mount namespace of its own, or no user nobody): " + notSetUp;
    if (runningOnCI()) FAIL() << reason;
    GTEST_SKIP() << reason;
}

}  // namespace
