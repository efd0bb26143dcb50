// The edges of the input stream on a real terminal: the terminal's replies
// and other strings are never keys wherever the launcher reads keys, what
// arrives in one read is taken at once, and a click made while nothing
// polls the mouse acts on nothing afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include "fixture.h"

namespace {

const char typePrompt[] = "Type New Shortcut (Include Path):";

enum Place { mainScreen, editorListing, typedLine, errorScreen, screensaver };
const char* const placeNames[] = {"the main screen", "the editor's listing", "a typed line", "the error screen",
                                  "the screensaver"};

bool enterPlace(Launcher& launcher, const Fixture& fixture, Place place) {
    if (!startAtMainScreen(launcher, fixture)) return false;
    switch (place) {
    case mainScreen:
        return true;
    case editorListing:
        typeKeys(launcher, "c");
        return waitForGlyphs(launcher, 1, 1, "Program Change");
    case typedLine:
        typeKeys(launcher, "c");
        if (!waitForGlyphs(launcher, 1, 1, "Program Change")) return false;
        typeKeys(launcher, "1");
        return waitForGlyphs(launcher, 13, 1, typePrompt);
    case errorScreen:
        typeKeys(launcher, "@");  // folder 2 has no shortcut file
        return waitForGlyphs(launcher, 1, 1, "Something horribly wrong happened");
    case screensaver:
        typeKeys(launcher, "\x1b");
        return waitForHalfBlocks(launcher);
    }
    return false;
}

// "" while the launcher is still where it was and has done nothing.
std::string problemAt(Launcher& launcher, const Fixture& fixture, Place place) {
    if (launcher.ended) return "the launcher ended";
    if (!shortcutsRun(fixture).empty()) return "shortcuts ran: " + shortcutsRun(fixture);
    switch (place) {
    case mainScreen:
        return screenDifferences(launcher.emulator, expectedMainScreen(fixture, 1));
    case editorListing:
        if (seenGlyphs(launcher.emulator, 1, 1, 14) != "Program Change") return "the listing went away";
        if (seenGlyphs(launcher.emulator, 13) != std::string(80, ' ')) return "row 13: " + seenGlyphs(launcher.emulator, 13);
        return "";
    case typedLine: {
        std::string prompt = typePrompt;
        std::string row = seenGlyphs(launcher.emulator, 13);
        return row == prompt + std::string(80 - prompt.size(), ' ') ? "" : "row 13: " + row;
    }
    case errorScreen:
        return seenGlyphs(launcher.emulator, 1, 1, 9) == "Something" ? "" : "the error screen went away";
    case screensaver:
        return seenGlyphs(launcher.emulator, 2, 32, 49) == "Keyboard Commands:" ? "the screensaver ended" : "";
    }
    return "";
}

void leavePlace(Launcher& launcher, const Fixture& fixture, Place place) {
    switch (place) {
    case editorListing:
        typeKeys(launcher, "0");
        break;
    case typedLine:
        typeKeys(launcher, "abc\rN\r");
        EXPECT_TRUE(waitForGlyphs(launcher, 3, 1, "1-N [abc]")) << "the typed line holds what was typed alone";
        typeKeys(launcher, "0");
        break;
    case screensaver:
        typeKeys(launcher, "x");
        break;
    case mainScreen:
    case errorScreen:
        break;
    }
    if (place != errorScreen) {
        EXPECT_TRUE(waitForMainScreen(launcher, fixture)) << placeNames[place];
    }
    typeKeys(launcher, "q");
    EXPECT_TRUE(waitForExit(launcher)) << placeNames[place];
}

// What a command that queried the terminal and ended before the answer came
// leaves for the launcher to read, and such strings cut by a slow link.
struct Reply {
    std::string bytes;
    size_t cut;  // where a pause longer than any wait for the rest parts it; 0: none
};
const Reply replies[] = {
    {"\x1b]11;rgb:1111/2222/3333\x1b\\", 0},  // the background colour, ended by ST
    {"\x1b]4;1;rgb:aaaa/0000/0000\x07", 0},    // a palette colour, ended by BEL
    {"\x1bP>|xterm(390)\x1b\\", 0},            // the version
    {"\x1bP1$r0;1m\x1b\\", 0},                  // a setting
    {"\x1b_Gi=31;OK\x1b\\", 0},                 // a graphics answer
    {"\x1b^7\x1b\\", 0},
    {"\x1bX9\x07", 0},
    {"\x1b[1$5~", 0},                          // a control sequence no terminal sends whole
    {"\x1b#8", 0},                             // escape sequences with intermediates
    {"\x1b(1", 0},
    {"\x9b" "2;1R", 0},                         // replies in 8-bit form, raw and in UTF-8
    {"\xc2\x9b" "25;1R", 0},
    {"\x9b" "?62;4c", 0},
    {"\x9d" "11;rgb:1111/2222/3333\x9c", 0},
    {"\xc2\x90" ">|xterm(390)\xc2\x9c", 0},
    {"\x9b" "<35;41;13M", 0},                  // the pointer moved, reported in 8-bit form
    {"\x1b]11;rgb:1111/2222/3333\x1b\\", 12},
    {"\x1bP>|xterm(390)\x1b\\", 15},           // cut between the ESC and the backslash of ST
    {"\x1b[1$5~", 4},
    {"\x9b" "12;40R", 1},                       // cut right after the 8-bit introducer
};

void expectRepliesAreNoKeys(Place place) {
    Fixture fixture = standardFixture();
    if (place == errorScreen) unlink((fixture.folder + "/Beta.dat").c_str());
    Launcher launcher;
    ASSERT_TRUE(enterPlace(launcher, fixture, place)) << placeNames[place];
    int64_t until = millisecondsNow() + 5000;
    while (problemAt(launcher, fixture, place) != "" && millisecondsNow() < until) pumpFor(launcher, 20);
    ASSERT_EQ(problemAt(launcher, fixture, place), "") << placeNames[place] << ", before any reply";
    for (const Reply& reply : replies) {
        std::string what = "\"" + shownBytes(reply.bytes) + "\" at " + placeNames[place];
        if (reply.cut > 0) {
            what += ", cut after " + std::to_string(reply.cut) + " bytes";
            typeKeys(launcher, reply.bytes.substr(0, reply.cut));
            pumpFor(launcher, 600);  // longer than the launcher waits for the rest of a sequence
            typeKeys(launcher, reply.bytes.substr(reply.cut));
        } else {
            typeKeys(launcher, reply.bytes);
        }
        pumpFor(launcher, 250);  // time for a reply taken as keys to show itself
        std::string problem = problemAt(launcher, fixture, place);
        ASSERT_EQ(problem, "") << what;
    }
    leavePlace(launcher, fixture, place);
    EXPECT_EQ(shortcutsRun(fixture), "");
    stopLauncher(launcher);
    removeFixture(fixture);
}

TEST(TerminalReplies, AreNoKeysAtTheMainScreen) { expectRepliesAreNoKeys(mainScreen); }
TEST(TerminalReplies, AreNoKeysInTheEditorsListing) { expectRepliesAreNoKeys(editorListing); }
TEST(TerminalReplies, AreNoKeysInATypedLine) { expectRepliesAreNoKeys(typedLine); }
TEST(TerminalReplies, AreNoKeysAtTheErrorScreen) { expectRepliesAreNoKeys(errorScreen); }
TEST(TerminalReplies, AreNoKeysInTheScreensaver) { expectRepliesAreNoKeys(screensaver); }

std::string clickBytes(int row, int column) { return pressBytes(row, column) + releaseBytes(row, column); }

std::string repeated(const std::string& bytes, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += bytes;
    return all;
}

// Input that does nothing, then the way out, all in one write: each is
// taken in its own pass at once, none waits for the clock's next second.
TEST(QueuedInput, IsTakenAtOnceNotOncePerSecond) {
    struct Burst {
        const char* what;
        std::string bytes;
        int milliseconds;  // to the exit screen, at most
    };
    const Burst bursts[] = {
        {"a paste of 100 keys that do nothing, then q", std::string(100, 'x') + "q", 100},
        {"five clicks on empty cells, then a click on Quit To DOS", repeated(clickBytes(12, 30), 5) + clickBytes(10, 60),
         1000},
        {"2000 arrow keys, then q", repeated("\x1b[A", 2000) + "q", 1000},
        {"a hundred replies, then q", repeated("\x1b]11;rgb:1111/2222/3333\x1b\\", 100) + "q", 1000},
    };
    for (const Burst& burst : bursts) {
        Fixture fixture = standardFixture();
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture)) << burst.what;
        ASSERT_EQ(waitForScreen(launcher, expectedMainScreen(fixture, 1)), "") << burst.what;
        int64_t started = millisecondsNow();
        typeKeys(launcher, burst.bytes);
        EXPECT_TRUE(waitForGlyphs(launcher, 1, 26, "Orvik Professional OS v3.2", burst.milliseconds)) << burst.what;
        std::printf("%s: %lld ms to the exit screen\n", burst.what, static_cast<long long>(millisecondsNow() - started));
        EXPECT_TRUE(waitForExit(launcher)) << burst.what;
        EXPECT_EQ(shortcutsRun(fixture), "") << burst.what;
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

// A click counts only if the button is down at a status query; the editor
// and the screensaver make none, so a click there acts on nothing, not on
// the main screen once it is back.
TEST(ClicksWhileNobodyAsks, ActOnNothingAfterwards) {
    struct Click {
        const char* what;
        int row, column;
    };
    const Click clicks[] = {{"where =|Quit To DOS|= is", 10, 60}, {"where shortcut 5 is", 8, 30}};
    const Place places[] = {screensaver, editorListing, typedLine};
    for (Place place : places) {
        Fixture fixture = standardFixture();
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture));
        for (const Click& click : clicks) {
            std::string what = std::string("a click ") + click.what + " in " + placeNames[place];
            switch (place) {
            case screensaver:
                typeKeys(launcher, "\x1b");
                ASSERT_TRUE(waitForHalfBlocks(launcher)) << what;
                clickAt(launcher, click.row, click.column);
                pumpFor(launcher, 100);  // read where it was made, before the key that leaves
                typeKeys(launcher, "x");
                break;
            case editorListing:
                typeKeys(launcher, "c");
                ASSERT_TRUE(waitForGlyphs(launcher, 1, 1, "Program Change")) << what;
                clickAt(launcher, click.row, click.column);
                pumpFor(launcher, 100);  // read where it was made, before the key that leaves
                typeKeys(launcher, "0");
                break;
            default:
                typeKeys(launcher, "c1");
                ASSERT_TRUE(waitForGlyphs(launcher, 13, 1, typePrompt)) << what;
                clickAt(launcher, click.row, click.column);
                pumpFor(launcher, 100);  // read where it was made, before the key that leaves
                typeKeys(launcher, "touch Alpha-ran1\rOne\r");
                ASSERT_TRUE(waitForGlyphs(launcher, 3, 1, "1-One [touch Alpha-ran1]")) << what;
                typeKeys(launcher, "0");
                break;
            }
            ASSERT_TRUE(waitForMainScreen(launcher, fixture)) << what;
            pumpFor(launcher, 300);  // time for a kept click to act on the main screen
            EXPECT_FALSE(launcher.ended) << what;
            EXPECT_EQ(shortcutsRun(fixture), "") << what;
            EXPECT_EQ(screenDifferences(launcher.emulator, pointerMovedTo(expectedMainScreen(fixture, 1), click.row, click.column)),
                      "")
                << what;
        }
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

}  // namespace
