// The launcher on a real Linux text console: Debian's kernel in QEMU, the
// console read back from /dev/vcsa1, keys and the mouse from QEMU's
// monitor, gpm in the guest. One boot for all the cases, in order.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <iterator>
#include <set>
#include <sstream>

#include "fixture.h"
#include "guest.h"

namespace {

Guest guest;
Fixture fixture;
std::string bootProblem = "not booted";
std::string consoleModes;  // stty -g of the console before any launcher ran

enum { waitLimit = 10000 };

class ConsoleEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        fixture = standardFixture();
        fixture.shortcuts[0].commands[0] = "printf 'ran one'; read answer";
        writeShortcutFile(fixture, 1);
        std::string image = std::string(CONSOLE_BUILD) + "/image";
        std::string build = std::string(CONSOLE_SCRIPTS) + "/build-image " + ORVIKPOS_BINARY + " " + fixture.folder +
                            " " + image;
        int status = system(build.c_str());
        if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
            bootProblem = "skipped: a package the console tests need is missing";
            return;
        }
        if (status != 0) {
            bootProblem = "build-image failed";
            return;
        }
        int64_t started = millisecondsNow();
        bootProblem = bootGuest(guest, image);
        if (!bootProblem.empty()) return;
        printf("guest up in %.1f s (%s)\n", (millisecondsNow() - started) / 1000.0, guest.accelerated ? "KVM" : "TCG");
        consoleModes = guestRun(guest, "stty -g </dev/tty1");
    }
    void TearDown() override {
        stopGuest(guest);
        removeFixture(fixture);
    }
};

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new ConsoleEnvironment);

#define REQUIRE_GUEST()                                                             \
    do {                                                                            \
        if (bootProblem.rfind("skipped", 0) == 0) GTEST_SKIP() << bootProblem;      \
        ASSERT_EQ(bootProblem, "");                                                 \
    } while (0)

// Blank cells are compared by their background alone: the console's erase
// keeps no foreground of its own.
std::string differences(const ConsoleScreen& seen, const ExpectedScreen& expected) {
    if (seen.rows != 25 || seen.columns != 80) return "the console is " + std::to_string(seen.columns) + " x " +
                                                      std::to_string(seen.rows);
    std::string found;
    int count = 0;
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            const ExpectedCell& want = expected.cells[r - 1][c - 1];
            size_t at = static_cast<size_t>((r - 1) * 80 + c - 1);
            int glyph = seen.glyphs[at], foreground = seen.attributes[at] & 15, background = seen.attributes[at] >> 4 & 7;
            bool same = glyph == want.glyph && background == want.background &&
                        (glyph == ' ' || foreground == want.foreground);
            if (!want.compared || same || ++count > 8) continue;
            char line[160];
            snprintf(line, sizeof line, "row %d column %d: glyph %d in %d on %d, expected glyph %d in %d on %d\n", r, c,
                     glyph, foreground, background, want.glyph, want.foreground, want.background);
            found += line;
        }
    if (count > 8) found += std::to_string(count - 8) + " more\n";
    return found;
}

ExpectedScreen withoutPointer(ExpectedScreen screen) {
    screen.cells[13 - 1][41 - 1] = ExpectedCell{' ', 15, 1, true};
    return screen;
}

bool waitForText(int row, int column, const std::string& text, ConsoleScreen& screen, int milliseconds = waitLimit) {
    int64_t until = millisecondsNow() + milliseconds;
    do {
        screen = readConsole(guest);
        if (consoleText(screen, row, column, text.size()) == text) return true;
        usleep(100000);
    } while (millisecondsNow() < until);
    return false;
}

bool waitForMainScreen(ConsoleScreen& screen) { return waitForText(20, 1, fixture.folder, screen); }

void startLauncher() {
    guestRun(guest, "rm -f /tmp/launcher.status; cd " + fixture.folder +
                        " && TERM=linux setsid sh -c 'exec 0<>/dev/tty1 1>&0 2>&0; orvikpos; echo $? "
                        ">/tmp/launcher.status' & cd /");
}

bool launcherEnded(int milliseconds = waitLimit) {
    int64_t until = millisecondsNow() + milliseconds;
    do {
        int status;
        std::string code = guestRun(guest, "cat /tmp/launcher.status 2>/dev/null", &status);
        if (status == 0) return code == "0\n";
        usleep(100000);
    } while (millisecondsNow() < until);
    return false;
}

std::string guestFile(const std::string& path) { return guestRun(guest, "cat '" + path + "'"); }

// The one cell whose colours differ from the pointer-less screen: the pointer.
bool findPointer(const ConsoleScreen& seen, const ExpectedScreen& expected, int& row, int& column) {
    int found = 0;
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            size_t at = static_cast<size_t>((r - 1) * 80 + c - 1);
            if ((seen.attributes[at] >> 4 & 7) == expected.cells[r - 1][c - 1].background) continue;
            row = r, column = c;
            ++found;
        }
    return found == 1;
}

bool pointerAt(int& row, int& column) {
    ConsoleScreen screen = readConsole(guest);
    return screen.rows == 25 && findPointer(screen, withoutPointer(expectedMainScreen(fixture, 1)), row, column);
}

// Moves gpm's mouse until the launcher's pointer stands at the cell, by
// steps read back from the screen (gpm scales and speeds up what it gets).
bool movePointerTo(int row, int column) {
    for (int step = 0; step < 40; ++step) {
        int r = 0, c = 0;
        usleep(150000);
        if (!pointerAt(r, c)) continue;
        if (r == row && c == column) return true;
        int dx = column - c, dy = row - r;
        auto limited = [](int d) { return d > 4 ? 4 : d < -4 ? -4 : d; };
        monitorCommand(guest, "mouse_move " + std::to_string(limited(dx) * 8) + " " + std::to_string(limited(dy) * 8));
    }
    return false;
}

int secondsOfDay(const std::string& clock) {
    if (clock.size() < 8 || clock[2] != ':' || clock[5] != ':') return -100000;
    return std::stoi(clock.substr(0, 2)) * 3600 + std::stoi(clock.substr(3, 2)) * 60 + std::stoi(clock.substr(6, 2));
}

TEST(LinuxConsole, MainScreenAndClockWithoutGpm) {
    REQUIRE_GUEST();
    startLauncher();
    ConsoleScreen screen;
    ASSERT_TRUE(waitForMainScreen(screen)) << consoleText(screen, 1, 1, 80);
    usleep(300000);
    screen = readConsole(guest);
    // Without gpm there is no pointer: the keys alone, and nothing else on the screen.
    EXPECT_EQ(differences(screen, withoutPointer(expectedMainScreen(fixture, 1))), "");
    std::string clock = consoleText(screen, 1, 1, 8);
    std::string now = guestRun(guest, "date +%H:%M:%S");
    EXPECT_LE((secondsOfDay(now) - secondsOfDay(clock) + 86400) % 86400, 1) << clock << " at " << now;
    EXPECT_EQ(consoleText(screen, 1, 71, 10) + "\n", guestRun(guest, "date +%m-%d-%Y"));
    int64_t until = millisecondsNow() + 2500;
    while (consoleText(readConsole(guest), 1, 1, 8) == clock && millisecondsNow() < until) usleep(100000);
    EXPECT_NE(consoleText(readConsole(guest), 1, 1, 8), clock) << "the clock stood still";
}

TEST(LinuxConsole, ACommandsOutputStandsOverTheMainScreen) {
    REQUIRE_GUEST();
    typeOnConsole(guest, "1");
    ConsoleScreen screen;
    ASSERT_TRUE(waitForText(2, 1, "ran one", screen));
    ExpectedScreen during = withoutPointer(expectedMainScreen(fixture, 1));
    for (int c = 1; c <= 7; ++c) during.cells[2 - 1][c - 1] = ExpectedCell{static_cast<uint8_t>("ran one"[c - 1]), 15, 1, true};
    EXPECT_EQ(differences(screen, during), "");
    EXPECT_EQ(screen.cursorRow, 2);
    EXPECT_EQ(screen.cursorColumn, 8);
    typeOnConsole(guest, "\r");
    ASSERT_TRUE(waitForText(2, 32, "Keyboard Commands:", screen));
    usleep(300000);
    EXPECT_EQ(differences(readConsole(guest), withoutPointer(expectedMainScreen(fixture, 1))), "");
}

TEST(LinuxConsole, TheEditorSavesATypedShortcut) {
    REQUIRE_GUEST();
    ConsoleScreen screen;
    typeOnConsole(guest, "c");
    ASSERT_TRUE(waitForText(1, 1, "Program Change", screen));
    EXPECT_TRUE(waitForText(5, 1, "3-Three [touch Alpha-ran3]", screen));
    typeOnConsole(guest, "3");
    ASSERT_TRUE(waitForText(13, 1, "Type New Shortcut (Include Path):", screen));
    typeOnConsole(guest, "touch edited\r");
    ASSERT_TRUE(waitForText(14, 1, "Type new Name: ", screen));
    typeOnConsole(guest, "Edited\r");
    EXPECT_TRUE(waitForText(5, 1, "3-Edited [touch edited] ", screen));
    fixture.shortcuts[0].commands[2] = "touch edited";
    fixture.shortcuts[0].names[2] = "Edited";
    EXPECT_EQ(guestFile(fixture.folder + "/Alpha.dat"), shortcutLine(fixture.shortcuts[0]));
    typeOnConsole(guest, "0");
    ASSERT_TRUE(waitForText(7, 52, "3 Edited ", screen));
    usleep(300000);
    EXPECT_EQ(differences(readConsole(guest), withoutPointer(expectedMainScreen(fixture, 1))), "");
}

// The glyphs of the screen's cells, and how many background colours they have.
void screensaverCells(const ConsoleScreen& screen, std::set<int>& glyphs, std::set<int>& backgrounds) {
    for (size_t at = 0; at < screen.glyphs.size(); ++at) {
        glyphs.insert(screen.glyphs[at]);
        backgrounds.insert(screen.attributes[at] >> 4 & 7);
    }
}

TEST(LinuxConsole, TheScreensaverInHalfBlocksWithTheVgaFont) {
    REQUIRE_GUEST();
    typeOnConsole(guest, "\x1b");
    usleep(1500000);
    ConsoleScreen screen = readConsole(guest);
    std::set<int> glyphs, backgrounds;
    screensaverCells(screen, glyphs, backgrounds);
    EXPECT_TRUE(glyphs.count(0xDF) && glyphs.count(0xDC)) << "no half blocks";
    for (int glyph : glyphs) EXPECT_TRUE(glyph == ' ' || glyph == 0xDF || glyph == 0xDC || glyph == 0xDB) << glyph;
    EXPECT_GE(backgrounds.size(), 3u);
    typeOnConsole(guest, " ");
    ASSERT_TRUE(waitForMainScreen(screen));
    usleep(300000);
    EXPECT_EQ(differences(readConsole(guest), withoutPointer(expectedMainScreen(fixture, 1))), "");
}

ExpectedScreen expectedExitScreen() {
    ExpectedScreen screen;
    auto row = [&screen](int r, const std::string& text, int fg, int bg) {
        for (int c = 1; c <= 80; ++c) {
            bool inText = c <= static_cast<int>(text.size());
            screen.cells[r - 1][c - 1] = ExpectedCell{static_cast<uint8_t>(inText ? text[c - 1] : ' '), inText ? fg : 7,
                                                      inText ? bg : 0, true};
        }
    };
    for (int r = 1; r <= 25; ++r) row(r, "", 7, 0);
    row(1, std::string(25, ' ') + "Orvik Professional OS v3.2" + std::string(29, ' '), 15, 4);
    row(3, " This program was written to be a simple GUI for old DOS based systems", 15, 0);
    row(4, " that can't run Windows.  If you would like a copy of the source, please", 15, 0);
    row(5, " contact the creator through ", 15, 0);
    for (int c = 30; c <= 80; ++c) screen.cells[5 - 1][c - 1].compared = false;  // the address
    row(6, std::string(80, ' '), 15, 4);
    return screen;
}

TEST(LinuxConsole, QuitLeavesTheExitScreenAndTheConsoleAsItWas) {
    REQUIRE_GUEST();
    typeOnConsole(guest, "q");
    ASSERT_TRUE(launcherEnded());
    ConsoleScreen screen = readConsole(guest);
    EXPECT_EQ(differences(screen, expectedExitScreen()), "");
    EXPECT_EQ(screen.cursorRow, 7);
    EXPECT_EQ(screen.cursorColumn, 1);
    EXPECT_EQ(guestRun(guest, "stty -g </dev/tty1"), consoleModes);
    std::istringstream modes(guestRun(guest, "stty -a </dev/tty1"));
    std::set<std::string> words{std::istream_iterator<std::string>(modes), std::istream_iterator<std::string>()};
    for (const char* mode : {"icanon", "echo", "icrnl", "opost", "isig"}) EXPECT_TRUE(words.count(mode)) << mode;
}

TEST(LinuxConsole, AConsoleSmallerThan80x24ShowsTheNoticeUntilItGrows) {
    REQUIRE_GUEST();
    int status;
    guestRun(guest, "stty rows 23 </dev/tty1", &status);
    ASSERT_EQ(status, 0);
    startLauncher();
    ConsoleScreen screen;
    EXPECT_TRUE(waitForText(1, 1, "OrvikPOS needs a terminal of at least 80 x 24", screen)) << consoleText(screen, 1, 1, 80);
    EXPECT_EQ(screen.rows, 23);
    guestRun(guest, "stty rows 25 </dev/tty1", &status);
    ASSERT_TRUE(waitForMainScreen(screen));
    usleep(300000);
    EXPECT_EQ(differences(readConsole(guest), withoutPointer(expectedMainScreen(fixture, 1))), "");
    typeOnConsole(guest, "q");
    EXPECT_TRUE(launcherEnded());
}

TEST(LinuxConsole, TheMouseThroughGpmMovesThePointerAndClicksAShortcut) {
    REQUIRE_GUEST();
    int status;
    guestRun(guest,
             "insmod /psmouse.ko; for i in $(seq 50); do grep -q -i mouse /proc/bus/input/devices && break; sleep 0.1; "
             "done; gpm -m /dev/input/mice -t exps2; for i in $(seq 50); do [ -S /dev/gpmctl ] && break; sleep 0.1; done; "
             "[ -S /dev/gpmctl ]",
             &status);
    ASSERT_EQ(status, 0) << "gpm did not start";
    startLauncher();
    ConsoleScreen screen;
    ASSERT_TRUE(waitForMainScreen(screen));
    int row = 0, column = 0;
    usleep(300000);
    ASSERT_TRUE(pointerAt(row, column)) << "no pointer with gpm";
    // The top left limit the launcher sets: x 10, y 10.
    for (int i = 0; i < 3; ++i) monitorCommand(guest, "mouse_move -500 -500");
    usleep(300000);
    ASSERT_TRUE(pointerAt(row, column));
    EXPECT_EQ(std::make_pair(row, column), std::make_pair(2, 2));
    ASSERT_TRUE(movePointerTo(8, 30)) << "the pointer did not reach shortcut 5's name";
    EXPECT_EQ(differences(readConsole(guest), pointerMovedTo(expectedMainScreen(fixture, 1), 8, 30)), "");
    monitorCommand(guest, "mouse_button 1");
    usleep(200000);
    monitorCommand(guest, "mouse_button 0");
    int64_t until = millisecondsNow() + waitLimit;
    while (guestRun(guest, "ls " + fixture.folder).find("Alpha-ran5") == std::string::npos && millisecondsNow() < until)
        usleep(100000);
    EXPECT_NE(guestRun(guest, "ls " + fixture.folder).find("Alpha-ran5"), std::string::npos) << "shortcut 5 did not run";
    ASSERT_TRUE(waitForMainScreen(screen));
    usleep(300000);
    EXPECT_EQ(differences(readConsole(guest), pointerMovedTo(expectedMainScreen(fixture, 1), 8, 30)), "");
    typeOnConsole(guest, "q");
    EXPECT_TRUE(launcherEnded());
}

TEST(LinuxConsole, TheScreensaverInWholeCellsWithConsoleSetupsFont) {
    REQUIRE_GUEST();
    int status;
    guestRun(guest, "setfont -C /dev/tty1 /usr/share/consolefonts/Lat15-Fixed16.psf", &status);
    ASSERT_EQ(status, 0);
    startLauncher();
    ConsoleScreen screen;
    ASSERT_TRUE(waitForText(1, 3, ":", screen));
    usleep(500000);
    typeOnConsole(guest, "\x1b");
    usleep(1500000);
    screen = readConsole(guest);
    std::vector<uint32_t> characters = readConsoleCharacters(guest);
    ASSERT_EQ(characters.size(), 2000u);
    std::set<uint32_t> shown(characters.begin(), characters.end());
    EXPECT_EQ(shown, std::set<uint32_t>{' '}) << "not only blanks: U+" << std::hex << *shown.rbegin();
    std::set<int> glyphs, backgrounds;
    screensaverCells(screen, glyphs, backgrounds);
    EXPECT_GE(backgrounds.size(), 3u) << "no fan in the backgrounds";
    typeOnConsole(guest, "q");
    usleep(300000);
    typeOnConsole(guest, "q");
    EXPECT_TRUE(launcherEnded());
}

}  // namespace
