// The temporary files that killed saves leave on the real launcher: start-up
// removes those of the three shortcut files that no save holds, and never
// touches another's file.
#include <gtest/gtest.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixture.h"
#include "spawn.h"

namespace {

// Temporary files named as a save names them: the file's name, the pid of
// the launcher that saved it, a number, ".tmp".
std::string temporaryOf(const std::string& file, long pid, unsigned long number) {
    return file + "." + std::to_string(pid) + "." + std::to_string(number) + ".tmp";
}

pid_t goneProcess() {
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    return gone;
}

bool listed(const std::string& listing, const std::string& name) {
    return ("\n" + listing).find("\n" + name + "\n") != std::string::npos;
}

// A save under way, as a launcher holds it: the file locked.
int holdLocked(const std::string& path) {
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_EQ(flock(file, LOCK_EX), 0) << path;
    return file;
}

TEST(AbandonedSaves, OnlyNamesASaveMakesWhoseLockIsFreeGoAtStartUp) {
    const std::string gone = std::to_string(goneProcess());
    Fixture fixture = standardFixture();
    const std::string folder = fixture.folder + "/";
    const std::vector<std::string> abandoned = {
        "Alpha.dat." + gone + ".0.tmp", "Gamma.dat." + gone + ".7.tmp", "Beta.dat.2147483647.4294967295.tmp",
    };
    const std::vector<std::string> neverMade = {
        "Alpha.dat.+" + gone + ".0.tmp", "Alpha.dat. " + gone + ".0.tmp", "Alpha.dat.0" + gone + ".0.tmp",
        "Alpha.dat." + gone + "..tmp", "Alpha.dat." + gone + ".-1.tmp", "Alpha.dat." + gone + ".00.tmp",
        "Alpha.dat." + gone + ".+1.tmp", "Alpha.dat." + gone + ".4294967296.tmp", "Alpha.dat.0.0.tmp",
        "Alpha.dat.2147483648.0.tmp", "Alpha.dat.2147483649.0.tmp", "Alpha.dat.-5.0.tmp", "Alpha.dat..0.tmp",
        "Alpha.dat." + gone + ".0.tmp.bak", "Alpha.dat." + gone + ".0.TMP", "xAlpha.dat." + gone + ".0.tmp",
        "Alpha.data." + gone + ".0.tmp", "Alpha.dat.notes.tmp", "Alpha.dat." + gone + ".tmp",
    };
    for (const std::string& name : abandoned) writeBytes(folder + name, "\"half");
    for (const std::string& name : neverMade) writeBytes(folder + name, "mine");
    // A name a save makes, but no regular file: a folder, and a link to a file elsewhere.
    const std::string folderNamed = "Alpha.dat." + gone + ".1.tmp", linkNamed = "Alpha.dat." + gone + ".2.tmp";
    ASSERT_EQ(mkdir((folder + folderNamed).c_str(), 0755), 0);
    ASSERT_EQ(mkdir((folder + "elsewhere").c_str(), 0755), 0);
    writeBytes(folder + "elsewhere/kept", "mine");
    ASSERT_EQ(symlink((folder + "elsewhere/kept").c_str(), (folder + linkNamed).c_str()), 0);
    // Beta.dat a link into another folder: what lies beside its target is not the launcher's.
    ASSERT_EQ(rename((folder + "Beta.dat").c_str(), (folder + "elsewhere/Beta.dat").c_str()), 0);
    ASSERT_EQ(symlink((folder + "elsewhere/Beta.dat").c_str(), (folder + "Beta.dat").c_str()), 0);
    const std::string besideTarget = "elsewhere/Beta.dat." + gone + ".0.tmp";
    writeBytes(folder + besideTarget, "mine");
    // A save under way is known by its lock, whatever its name's pid.
    const std::string held = "Alpha.dat." + gone + ".3.tmp";
    int holder = holdLocked(folder + held);

    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    std::string listing = folderListing(fixture.folder);
    for (const std::string& name : abandoned) EXPECT_FALSE(listed(listing, name)) << name << "\n" << listing;
    for (const std::string& name : neverMade) EXPECT_TRUE(listed(listing, name)) << "never made: " << name;
    for (const std::string& name : {folderNamed, linkNamed, held}) EXPECT_TRUE(listed(listing, name)) << name;
    EXPECT_TRUE(fileExists(folder + "elsewhere/kept"));
    EXPECT_TRUE(fileExists(folder + besideTarget)) << "beside a link's target";
    stopLauncher(launcher);
    close(holder);
    removeFixture(fixture);
}

// After start-up no folder is searched: what a command leaves stays until
// the next start, and a save under way is never touched.
TEST(AbandonedSaves, WhatIsLeftAfterStartUpGoesAtTheNextStart) {
    const pid_t gone = goneProcess();
    Fixture fixture = standardFixture();
    const std::string folder = fixture.folder + "/", left = temporaryOf("Beta.dat", gone, 2);
    fixture.shortcuts[0].commands[1] = "echo x > " + left;
    writeShortcutFile(fixture, 1);
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    typeKeys(launcher, "2");  // leaves a killed save's file of Beta's, then the folder switch reads it
    ASSERT_TRUE(waitForFile(launcher, folder + left));
    ASSERT_TRUE(waitForGlyphs(launcher, 2, 32, "Keyboard Commands:"));
    typeKeys(launcher, "@");
    ASSERT_TRUE(waitForGlyphs(launcher, 7, 2, "1 Beta One")) << screenDump(launcher);
    EXPECT_TRUE(fileExists(folder + left)) << "a folder switch searches no folder";
    stopLauncher(launcher);

    Launcher again;
    ASSERT_TRUE(startAtMainScreen(again, fixture));
    EXPECT_FALSE(fileExists(folder + left)) << folderListing(fixture.folder);
    stopLauncher(again);
    removeFixture(fixture);
}

// Whether the file is locked by another; false once nobody holds it.
bool lockedByAnother(const std::string& path) {
    int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    bool held = flock(file, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(file);
    return held;
}

bool waitUntil(bool wanted, const std::string& path) {
    for (int64_t until = millisecondsNow() + 5000; millisecondsNow() < until; usleep(10000))
        if (lockedByAnother(path) == wanted) return true;
    return false;
}

// A pid that is free here, to be the saving process's pid in a namespace of its own.
pid_t freeHere() {
    for (pid_t pid = 30000; pid > 1000; --pid)
        if (kill(pid, 0) != 0 && errno == ESRCH) return pid;
    return 0;
}

// A launcher in a container saves: its temporary file names its pid there,
// which here is no process or another's. Its lock keeps the file; once the
// container is gone, the next start removes it.
TEST(AbandonedSaves, ASaveUnderWayInAnotherPidNamespaceKeepsItsFile) {
    if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0 || access("/usr/bin/flock", X_OK) != 0) {
        const char* reason = "a PID namespace needs root, unshare and flock";
        if (runningOnCI()) FAIL() << reason;
        GTEST_SKIP() << reason;
    }
    Fixture fixture = standardFixture();
    const pid_t inside = freeHere();
    ASSERT_NE(inside, 0);
    const std::string name = temporaryOf("Alpha.dat", inside, 0), path = fixture.folder + "/" + name;
    // The namespace's first process sets the pid its next child gets, and
    // that child holds the file as a save holds it.
    const std::string script = "echo " + std::to_string(inside - 1) + " > /proc/sys/kernel/ns_last_pid && " +
                               "sh -c '[ $$ = " + std::to_string(inside) + " ] && exec flock " + name + " sleep 600'";
    pid_t container = fork();
    if (container == 0) {
        if (chdir(fixture.folder.c_str()) != 0) _exit(126);
        execl("/usr/bin/unshare", "unshare", "--pid", "--fork", "--kill-child", "--mount-proc", "sh", "-c",
              script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_TRUE(waitUntil(true, path)) << "the save in the namespace never held " << name;

    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    EXPECT_TRUE(fileExists(path)) << "a save under way in another PID namespace keeps its file";
    stopLauncher(launcher);

    kill(container, SIGKILL);
    waitpid(container, nullptr, 0);
    ASSERT_TRUE(waitUntil(false, path));
    Launcher again;
    ASSERT_TRUE(startAtMainScreen(again, fixture));
    EXPECT_FALSE(fileExists(path)) << "no save holds it any more";
    stopLauncher(again);
    removeFixture(fixture);
}

}  // namespace
