// The launcher killed at random moments while it saves again and again:
// after every kill the shortcut file is the old line or a new one, whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <random>
#include <set>

#include "fixture.h"
#include "spawn.h"

namespace {

const int savesPerRun = 12;
const int runs = 30;

// Long names make each save a write of its own size, so that kills land
// inside writes as well as between them.
Shortcuts longShortcuts() {
    Shortcuts s;
    for (int k = 0; k < 9; ++k) {
        s.commands[k] = "touch ran" + std::to_string(k + 1);
        s.names[k] = std::string(8000, static_cast<char>('a' + k));
    }
    return s;
}

std::string savedValue(int save) { return "saved command " + std::to_string(save); }

// The keys of one run: the editor, then the saves of shortcut 1.
std::string keysOfRun() {
    std::string keys = "C";
    for (int save = 1; save <= savesPerRun; ++save) keys += "1" + savedValue(save) + "\rname\r";
    return keys;
}

// Names this long scroll the main screen away; the clock still comes.
bool startWithLongNames(Launcher& launcher, const Fixture& fixture) {
    startLauncherWith(launcher, fixture.folder, LaunchSettings(), ChildSetup());
    return waitForGlyphs(launcher, 1, 3, ":");
}

TEST(KilledWhileSaving, TheFileIsAlwaysTheOldOrANewLineWhole) {
    Fixture fixture = standardFixture();
    fixture.shortcuts[0] = longShortcuts();
    writeShortcutFile(fixture, 1);
    std::set<std::string> wholeLines = {shortcutLine(fixture.shortcuts[0])};
    for (int save = 1; save <= savesPerRun; ++save) {
        Shortcuts s = fixture.shortcuts[0];
        s.commands[0] = savedValue(save);
        s.names[0] = "name";
        wholeLines.insert(shortcutLine(s));
    }
    const std::string file = fixture.folder + "/Alpha.dat";

    // How long a run of saves takes when nothing stops it.
    Launcher launcher;
    ASSERT_TRUE(startWithLongNames(launcher, fixture));
    int64_t started = millisecondsNow();
    feedInput(launcher, keysOfRun());
    Shortcuts lastSave = fixture.shortcuts[0];
    lastSave.commands[0] = savedValue(savesPerRun);
    lastSave.names[0] = "name";
    while (readBytes(file) != shortcutLine(lastSave) && millisecondsNow() < started + 60000) pumpFor(launcher, 10);
    ASSERT_TRUE(readBytes(file) == shortcutLine(lastSave)) << "the saves of one run";
    int64_t saving = millisecondsNow() - started;
    stopLauncher(launcher);

    std::mt19937 random(20240601);
    int changed = 0, leftovers = 0;
    std::string previous = readBytes(file);
    for (int run = 0; run < runs; ++run) {
        writeShortcutFile(fixture, 1);
        previous = readBytes(file);
        ASSERT_TRUE(startWithLongNames(launcher, fixture));
        int64_t until = millisecondsNow() + static_cast<int64_t>(random() % static_cast<unsigned>(saving + 1));
        feedInput(launcher, keysOfRun());
        while (millisecondsNow() < until && !launcher.ended) pumpFor(launcher, 1);
        kill(launcher.pid, SIGKILL);
        waitForEnd(launcher, 5000);
        stopLauncher(launcher);

        std::string now = readBytes(file);
        EXPECT_TRUE(wholeLines.count(now) == 1)
            << "run " << run << ": the file holds " << now.size() << " bytes, not a whole line";
        changed += now != previous;
        std::string listing = folderListing(fixture.folder);
        EXPECT_NE(listing.find("Alpha.dat\n"), std::string::npos) << "run " << run;
        for (size_t at = 0; (at = listing.find(".tmp\n", at)) != std::string::npos; ++at) ++leftovers;
        std::system(("rm -f " + fixture.folder + "/*.tmp").c_str());
    }
    std::printf("%d runs killed within %lld ms of saving: %d changed the file, %d left a temporary file\n", runs,
                static_cast<long long>(saving), changed, leftovers);
    removeFixture(fixture);
}

}  // namespace
