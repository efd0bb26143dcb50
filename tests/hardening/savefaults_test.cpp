// Saves on the real launcher. One that cannot be made: the error screen,
// the old file byte for byte, no temporary file beside it, then the exit
// screen. One that is made: the file keeps its owner where it may, and no
// killed save's temporary file outlives a restart.
#include <gtest/gtest.h>
#include <pwd.h>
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


struct OwnerCase {
    const char* what;
    bool asNobody;        // the launcher's user; else the tests' own (root)
    const char* owner;    // the file's owner before the save
    const char* ownerAfter;
};

// Saves as root keep the file's owner and group; a user who may not give a
// file away saves one it may write as its own, as any new file would be.
// Either way the file is replaced: a hard link to it keeps the old line.
TEST(SaveOwnership, TheOldOwnerAndGroupWhereTheLauncherMayGiveThem) {
    if (geteuid() != 0) {
        const char* reason = "only root can make files of other users";
        if (runningOnCI()) FAIL() << reason;
        GTEST_SKIP() << reason;
    }
    const OwnerCase cases[] = {
        {"root saves a file of daemon's", false, "daemon", "daemon"},
        {"nobody saves a file of daemon's that all may write", true, "daemon", "nobody"},
    };
    for (const OwnerCase& c : cases) {
        struct passwd* owner = getpwnam(c.owner);
        struct passwd* after = getpwnam(c.ownerAfter);
        ASSERT_TRUE(owner != nullptr && after != nullptr) << c.what;
        uid_t ownerUid = owner->pw_uid, afterUid = after->pw_uid;
        gid_t ownerGid = owner->pw_gid, afterGid = after->pw_gid;
        Fixture fixture = standardFixture();
        const std::string file = fixture.folder + "/Alpha.dat", link = fixture.folder + "/Alpha.link";
        ASSERT_EQ(chown(file.c_str(), ownerUid, ownerGid), 0) << c.what;
        ASSERT_EQ(chmod(file.c_str(), 0666), 0);
        ASSERT_EQ(chmod(fixture.folder.c_str(), 0777), 0);
        ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
        const std::string before = readBytes(file);
        ChildSetup setup;
        setup.asNobody = c.asNobody;
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreenWith(launcher, fixture.folder, LaunchSettings(), setup)) << c.what;
        ASSERT_TRUE(editShortcutOne(launcher, c.what)) << c.what << "\n" << screenDump(launcher);
        EXPECT_TRUE(waitForGlyphs(launcher, 3, 1, "1-A new name [echo a much longer command than before]"))
            << c.what << "\n" << screenDump(launcher);
        struct stat status;
        ASSERT_EQ(stat(file.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, afterUid) << c.what;
        EXPECT_EQ(status.st_gid, afterGid) << c.what;
        EXPECT_EQ(status.st_mode & 07777, 0666u) << c.what << ": the permissions stay";
        EXPECT_EQ(readBytes(link), before) << c.what << ": the hard link keeps the old file";
        stopLauncher(launcher);
        chmod(fixture.folder.c_str(), 0700);
        removeFixture(fixture);
    }
}

// Temporary files named as a save names them: the file's name, the pid of
// the launcher that saved it, a number, ".tmp".
std::string temporaryOf(const std::string& file, pid_t pid, int number) {
    return file + "." + std::to_string(pid) + "." + std::to_string(number) + ".tmp";
}

// Killed saves' temporary files go when the launcher starts (for every
// folder) and when their file is read; a live launcher's save stays.
TEST(AbandonedSaves, GoAtStartUpAndWhenTheFileIsReadButALiveSaveStays) {
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    Fixture fixture = standardFixture();
    const std::string folder = fixture.folder + "/";
    const std::string live = temporaryOf("Alpha.dat", getpid(), 1);
    const std::vector<std::string> abandoned = {temporaryOf("Alpha.dat", gone, 0), temporaryOf("Gamma.dat", gone, 7)};
    for (const std::string& name : abandoned) writeBytes(folder + name, "\"half");
    writeBytes(folder + live, "\"being written");
    fixture.shortcuts[0].commands[1] = "echo x > " + temporaryOf("Beta.dat", gone, 2);
    writeShortcutFile(fixture, 1);
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    std::string listing = folderListing(fixture.folder);
    for (const std::string& name : abandoned)
        EXPECT_EQ(listing.find(name + "\n"), std::string::npos) << name << " after start-up:\n" << listing;
    EXPECT_NE(listing.find(live + "\n"), std::string::npos) << "a live launcher's save stays";

    typeKeys(launcher, "2");  // leaves a killed save's file of Beta's, then the folder switch reads it
    int64_t until = millisecondsNow() + 5000;
    while (!fileExists(folder + temporaryOf("Beta.dat", gone, 2)) && millisecondsNow() < until) pumpFor(launcher, 10);
    ASSERT_TRUE(waitForGlyphs(launcher, 2, 32, "Keyboard Commands:"));
    typeKeys(launcher, "@");
    ASSERT_TRUE(waitForGlyphs(launcher, 7, 2, "1 Beta One")) << screenDump(launcher);
    listing = folderListing(fixture.folder);
    EXPECT_EQ(listing.find(temporaryOf("Beta.dat", gone, 2) + "\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find(live + "\n"), std::string::npos) << "a live launcher's save stays";
    stopLauncher(launcher);
    removeFixture(fixture);
}

}  // namespace
