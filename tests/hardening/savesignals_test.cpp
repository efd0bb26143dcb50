// A signal that ends the real launcher while it saves: the save's temporary
// file goes with it, and the old file stays whole. The save is held at the
// moment its temporary file is made, through a permission event of the
// kernel's file access notification, and the signal sent there.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/fanotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "fixture.h"
#include "spawn.h"

namespace {

// Answers every opening in the folder; the first of a temporary file is
// answered once the signal has been sent to the launcher.
struct SaveHold {
    int notices = -1;
    pid_t launcher = 0;
    int signal = 0;
    std::atomic<bool> signalled{false}, done{false};
    std::thread answering;
};

bool isTemporaryFile(int file) {
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", file);
    ssize_t length = readlink(link, path, sizeof path - 1);
    return length > 4 && memcmp(path + length - 4, ".tmp", 4) == 0;
}

void answerOpenings(SaveHold& hold) {
    while (!hold.done) {
        struct pollfd ready = {hold.notices, POLLIN, 0};
        if (poll(&ready, 1, 20) <= 0) continue;
        char events[4096] __attribute__((aligned(8)));
        ssize_t length = read(hold.notices, events, sizeof events);
        for (auto* event = reinterpret_cast<struct fanotify_event_metadata*>(events); FAN_EVENT_OK(event, length);
             event = FAN_EVENT_NEXT(event, length)) {
            if (event->fd < 0) continue;
            if (!hold.signalled && isTemporaryFile(event->fd)) {
                kill(hold.launcher, hold.signal);
                hold.signalled = true;
            }
            struct fanotify_response answer = {event->fd, FAN_ALLOW};
            ssize_t written = write(hold.notices, &answer, sizeof answer);
            (void)written;
            close(event->fd);
        }
    }
}

bool holdSaves(SaveHold& hold, const std::string& folder, pid_t launcher, int signal) {
    hold.notices = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE);
    if (hold.notices < 0) return false;
    if (fanotify_mark(hold.notices, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD, folder.c_str()) != 0) {
        close(hold.notices);
        return false;
    }
    hold.launcher = launcher;
    hold.signal = signal;
    hold.answering = std::thread(answerOpenings, std::ref(hold));
    return true;
}

void releaseSaves(SaveHold& hold) {
    hold.done = true;
    hold.answering.join();
    close(hold.notices);  // whatever is still unanswered is allowed
}

TEST(SignalsDuringASave, RemoveItsTemporaryFileOnTheWayOut) {
    const int signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
    for (int signal : signals) {
        const std::string what = strsignal(signal);
        Fixture fixture = standardFixture();
        const std::string file = fixture.folder + "/Alpha.dat", before = readBytes(file);
        const std::string listing = folderListing(fixture.folder);
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture)) << what;
        SaveHold hold;
        if (!holdSaves(hold, fixture.folder, launcher.pid, signal)) {
            stopLauncher(launcher);
            removeFixture(fixture);
            const char* reason = "no permission events of the file access notification here (root only)";
            if (runningOnCI()) FAIL() << reason;
            GTEST_SKIP() << reason;
        }
        typeKeys(launcher, "C1new command\rnew name\r");
        bool ended = waitForEnd(launcher, 5000);
        releaseSaves(hold);
        ASSERT_TRUE(ended) << what;
        EXPECT_TRUE(hold.signalled) << what << ": the save was never held";
        EXPECT_TRUE(WIFSIGNALED(launcher.status) && WTERMSIG(launcher.status) == signal) << what;
        EXPECT_EQ(folderListing(fixture.folder), listing) << what << ": no temporary file is left";
        EXPECT_EQ(readBytes(file), before) << what;
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

}  // namespace
