// Saves on the real launcher. One that cannot be made: the error screen,
// the old file byte for byte, no temporary file beside it, then the exit
// screen. One that is made: the file keeps its owner where it may.
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/xattr.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixture.h"
#include "spawn.h"

namespace {

enum Fault { fileSizeLimit, readOnlyFile, readOnlyFolder, fullDisk, directoryInItsPlace, mountPoint };

struct SaveFault {
    const char* what;
    Fault fault;
    const char* why;  // the cause on stderr after the end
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
        {"the file size limit is below the new line", fileSizeLimit, "File too large"},
        {"the shortcut file has no write permission", readOnlyFile, "Permission denied"},
        {"the folder is not writable by the launcher's user", readOnlyFolder, "Permission denied"},
        {"the file system is full", fullDisk, "No space left on device"},
        {"a directory took the file's place while editing", directoryInItsPlace, "Is a directory"},
        {"the file is a mount point, which no rename replaces", mountPoint,
         "a mount point, which a save cannot replace (Device or resource busy)"},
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
        case mountPoint:
            setup.bindMounted = fixture.folder + "/Alpha.dat";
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
        EXPECT_TRUE(WIFEXITED(launcher.status) && WEXITSTATUS(launcher.status) == 1) << f.what;
        EXPECT_EQ(seenGlyphs(launcher.emulator, 1, 26, 51), "Orvik Professional OS v3.2") << f.what;
        const std::string shown = f.fault == fullDisk ? "disk/Alpha.dat" : "Alpha.dat";
        EXPECT_TRUE(writtenLast(launcher, "orvikpos: " + shown + ": " + f.why + "\r\n"))
            << f.what << ": " << launcher.written.substr(launcher.written.size() > 200 ? launcher.written.size() - 200 : 0);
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

// What a command prints, or nothing where it cannot run.
std::string commandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char block[512];
        size_t got;
        while ((got = fread(block, 1, sizeof block, pipe)) > 0) output.append(block, got);
        pclose(pipe);
    }
    return output;
}

std::string attribute(const std::string& path, const char* name) {
    char value[256];
    ssize_t length = getxattr(path.c_str(), name, value, sizeof value);
    return length < 0 ? std::string("(none)") : std::string(value, static_cast<size_t>(length));
}

struct AttributeCase {
    const char* what;
    bool asNobody;
    const char* fileAcl;    // setfacl -m of the file; nullptr for none
    const char* folderAcl;  // setfacl -d -m of the folder: what a new file there inherits
    bool trustedKept;       // only root may read and set trusted attributes
};

// A save carries the file's extended attributes over as it carries its
// owner: the ACL (user:daemon:rw), a user attribute and, where the process
// may, a trusted one; what it may not carry is left out and the save made.
TEST(SaveAttributes, TheAclAndTheOtherAttributesStay) {
    if (geteuid() != 0 || commandOutput("command -v setfacl getfacl").empty()) {
        const char* reason = "needs root and setfacl and getfacl (package acl)";
        if (runningOnCI()) FAIL() << reason;
        GTEST_SKIP() << reason;
    }
    const AttributeCase cases[] = {
        {"root saves a file with an ACL", false, "u:daemon:rw", nullptr, true},
        {"nobody saves daemon's file with an ACL that lets all write", true, "u:daemon:rw,o::rw", nullptr, false},
        {"root saves a file without an ACL in a folder with a default ACL", false, nullptr, "u:daemon:r", true},
    };
    for (const AttributeCase& c : cases) {
        Fixture fixture = standardFixture();
        const std::string file = fixture.folder + "/Alpha.dat";
        struct passwd* daemon = getpwnam("daemon");
        ASSERT_TRUE(daemon != nullptr);
        ASSERT_EQ(chown(file.c_str(), daemon->pw_uid, daemon->pw_gid), 0);
        ASSERT_EQ(chmod(file.c_str(), 0640), 0);
        ASSERT_EQ(chmod(fixture.folder.c_str(), 0777), 0);
        if (c.fileAcl) {
            ASSERT_EQ(std::system(("setfacl -m " + std::string(c.fileAcl) + " " + file).c_str()), 0);
        }
        if (c.folderAcl) {
            ASSERT_EQ(std::system(("setfacl -d -m " + std::string(c.folderAcl) + " " + fixture.folder).c_str()), 0);
        }
        ASSERT_EQ(setxattr(file.c_str(), "user.origin", "kept", 4, 0), 0);
        ASSERT_EQ(setxattr(file.c_str(), "trusted.origin", "root's", 6, 0), 0);
        const std::string acl = commandOutput("getfacl --omit-header --absolute-names " + file);
        ASSERT_FALSE(acl.empty());
        ChildSetup setup;
        setup.asNobody = c.asNobody;
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreenWith(launcher, fixture.folder, LaunchSettings(), setup)) << c.what;
        ASSERT_TRUE(editShortcutOne(launcher, c.what)) << c.what << "\n" << screenDump(launcher);
        EXPECT_TRUE(waitForGlyphs(launcher, 3, 1, "1-A new name [echo a much longer command than before]"))
            << c.what << ": the save is made\n" << screenDump(launcher);
        EXPECT_EQ(commandOutput("getfacl --omit-header --absolute-names " + file), acl) << c.what;
        EXPECT_EQ(attribute(file, "user.origin"), "kept") << c.what;
        EXPECT_EQ(attribute(file, "trusted.origin"), c.trustedKept ? "root's" : "(none)") << c.what;
        stopLauncher(launcher);
        chmod(fixture.folder.c_str(), 0700);
        removeFixture(fixture);
    }
}

// A file name of 244 bytes or more leaves no room for the temporary name's
// ending: the name is cut to fit, the save made, and a killed save's file
// of that name still recognised at start-up.
TEST(SaveNames, AShortcutFileNameOf244BytesOrMoreIsSaved) {
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    Fixture fixture = standardFixture();
    const std::string front(236, 'L'), file = front + "Alpha.dat";  // 245 bytes
    std::string settings = "\"" + front + "\"\r\n";
    for (const std::string& name : fixture.folderNames) {
        settings += "\"" + name + "\"\r\n";
        const std::string from = fixture.folder + "/" + name + ".dat", to = fixture.folder + "/" + front + name + ".dat";
        ASSERT_EQ(rename(from.c_str(), to.c_str()), 0);
    }
    writeBytes(fixture.folder + "/folders.dat", settings);
    const std::string suffix = "." + std::to_string(gone) + ".0.tmp";
    const std::string abandoned = file.substr(0, 255 - suffix.size()) + suffix;
    writeBytes(fixture.folder + "/" + abandoned, "\"half");
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    EXPECT_FALSE(fileExists(fixture.folder + "/" + abandoned)) << "a killed save's file of the long name";
    const std::string listing = folderListing(fixture.folder);
    ASSERT_TRUE(editShortcutOne(launcher, "a long name")) << screenDump(launcher);
    EXPECT_TRUE(waitForGlyphs(launcher, 3, 1, "1-A new name [echo a much longer command than before]"))
        << screenDump(launcher);
    EXPECT_EQ(readBytes(fixture.folder + "/" + file).find("\"echo a much longer command than before\""), 0u);
    EXPECT_EQ(folderListing(fixture.folder), listing) << "no temporary file is left";
    stopLauncher(launcher);
    removeFixture(fixture);
}

}  // namespace
