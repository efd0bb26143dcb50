// Every key a keyboard sends, in every form a terminal may use for it, and
// no reply ever taken for a key, however the terminal sends it and whenever
// it arrives.
#include <gtest/gtest.h>
#include <unistd.h>

#include "fixture.h"

namespace {

const char cursorQuery[] = "\x1b[6n";

// A command that switches the terminal to 8-bit controls: the replies and
// mouse reports after it run no shortcut, and the launcher turns 7-bit
// controls back on.
TEST(KeyboardOnATerminal, EightBitControlsACommandLeavesOnMakeNoKeys) {
    Fixture fixture = standardFixture();
    fixture.shortcuts[0].commands[0] = "printf '\\033 G'; touch Alpha-ran1";
    writeShortcutFile(fixture, 1);
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    typeKeys(launcher, "1");
    ASSERT_TRUE(waitForFile(launcher, ranFile(fixture, 1)));
    ASSERT_TRUE(waitForMainScreen(launcher, fixture));
    // The emulator's own reports, in the form it is in now.
    typeKeys(launcher, mousePressReport(launcher.emulator, 12, 30));
    pumpFor(launcher, 300);
    typeKeys(launcher, "3");  // a hand-over: the cursor position query is answered
    ASSERT_TRUE(waitForFile(launcher, ranFile(fixture, 3)));
    ASSERT_TRUE(waitForMainScreen(launcher, fixture));
    pumpFor(launcher, 500);
    EXPECT_EQ(shortcutsRun(fixture), "13");
    EXPECT_FALSE(launcher.ended);
    EXPECT_EQ(shownBytes(mousePressReport(launcher.emulator, 12, 30)), shownBytes(pressBytes(12, 30)))
        << "the terminal's reports are 7-bit again";
    stopLauncher(launcher);
    removeFixture(fixture);
}

// The test plays a terminal that answers the cursor position query itself:
// how many queries it has seen, and the answer sent for each when due.
struct SlowTerminal {
    size_t queriesSeen = 0;
    size_t searchedTo = 0;
    std::vector<int64_t> answerAt;
};

void answerQueries(Launcher& launcher, SlowTerminal& terminal, int delay, int milliseconds) {
    int64_t until = millisecondsNow() + milliseconds;
    do {
        pumpFor(launcher, 10);
        size_t at;
        while ((at = launcher.written.find(cursorQuery, terminal.searchedTo)) != std::string::npos) {
            terminal.searchedTo = at + 1;
            ++terminal.queriesSeen;
            terminal.answerAt.push_back(millisecondsNow() + delay);
        }
        for (int64_t& due : terminal.answerAt) {
            if (due < 0 || millisecondsNow() < due) continue;
            typeKeys(launcher, "\x1b[25;1R");
            due = -1;
        }
    } while (millisecondsNow() < until);
}

// A terminal that answers the hand-over's query only after the wait: its
// late answer is taken by the launcher, never read by a command, and it is
// not asked again.
TEST(KeyboardOnATerminal, ALateAnswerToTheHandOversQueryReachesNoCommand) {
    Fixture fixture = standardFixture();
    fixture.shortcuts[0].commands[0] = "sleep 1; touch Alpha-ran1";
    fixture.shortcuts[0].commands[1] =
        "stty -icanon -echo min 0 time 5; cat > Alpha-got2; stty icanon echo; touch Alpha-ran2";
    writeShortcutFile(fixture, 1);
    LaunchSettings silent;
    silent.emulatorAnswers = false;
    Launcher launcher;
    SlowTerminal slow;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture, silent));
    typeKeys(launcher, "1");
    answerQueries(launcher, slow, 700, 1800);
    ASSERT_TRUE(waitForFile(launcher, ranFile(fixture, 1)));
    ASSERT_TRUE(waitForMainScreen(launcher, fixture));
    EXPECT_EQ(slow.queriesSeen, 1u);
    typeKeys(launcher, "2");
    answerQueries(launcher, slow, 700, 2000);
    ASSERT_TRUE(waitForFile(launcher, ranFile(fixture, 2)));
    EXPECT_EQ(shownBytes(readBytes(fixture.folder + "/Alpha-got2")), "") << "what the command read";
    ASSERT_TRUE(waitForMainScreen(launcher, fixture));
    pumpFor(launcher, 300);
    EXPECT_EQ(shortcutsRun(fixture), "12");
    stopLauncher(launcher);
    removeFixture(fixture);
}

// An answer the launcher asked for (the graphics probe's at the start, the
// hand-over's query), cut right after its ESC by a pause longer than a
// lone Escape waits: it is still the answer, not Escape and keys that run
// shortcuts.
TEST(KeyboardOnATerminal, AnAnswerCutAfterItsEscapeIsStillTheAnswer) {
    struct Case {
        const char* what;
        std::string keys;   // typed to make the launcher ask
        std::string query;  // what it asks
        std::string rest;   // of the answer, after its ESC
        std::string run;    // the shortcuts run in the end
    };
    const Case cases[] = {
        {"the device attributes at the start", "", "\x1b[c", "[?62;4c", ""},
        {"the cursor position at a hand-over", "1", cursorQuery, "[25;1R", "1"},
    };
    for (const Case& c : cases) {
        Fixture fixture = standardFixture();
        LaunchSettings silent;
        silent.emulatorAnswers = false;
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture, silent)) << c.what;
        size_t from = c.keys.empty() ? 0 : launcher.written.size();
        typeKeys(launcher, c.keys);
        ASSERT_TRUE(waitForOutput(launcher, c.query, from)) << c.what;
        typeKeys(launcher, "\x1b");
        pumpFor(launcher, 150);
        typeKeys(launcher, c.rest);
        if (!c.run.empty()) {
            ASSERT_TRUE(waitForFile(launcher, ranFile(fixture, 1))) << c.what;
        }
        ASSERT_TRUE(waitForMainScreen(launcher, fixture)) << c.what;
        pumpFor(launcher, 600);
        EXPECT_EQ(shortcutsRun(fixture), c.run) << c.what;
        EXPECT_EQ(waitForScreen(launcher, expectedMainScreen(fixture, 1)), "") << c.what;
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

struct AnyKey {
    const char* what;
    std::string bytes;
};
const AnyKey anyKeys[] = {
    {"F11", "\x1b[23~"},
    {"F12", "\x1b[24~"},
    {"Shift+F5", "\x1b[15;2~"},
    {"Shift+F5 on the Linux console", "\x1b[28~"},
    {"Alt+F1", "\x1b[1;3P"},
    {"Ctrl+Up", "\x1b[1;5A"},
    {"Shift+Right", "\x1b[1;2C"},
    {"Ctrl+PgUp", "\x1b[5;5~"},
    {"the keypad's 5 in application mode", "\x1bOu"},
    {"the keypad's centre without Num Lock", "\x1b[E"},
    {"Escape from the keyboard protocol", "\x1b[27u"},
    // Alt with a key is one key, not an Escape and a key that goes on acting.
    {"Alt+Q", "\x1bq"},
    {"Alt+1", "\x1b" "1"},
};

// The screensaver and the error screen end at any key a keyboard sends.
TEST(KeyboardOnATerminal, AnyKeyEndsTheScreensaver) {
    Fixture fixture = standardFixture();
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    for (const AnyKey& key : anyKeys) {
        typeKeys(launcher, "\x1b");
        ASSERT_TRUE(waitForHalfBlocks(launcher)) << key.what;
        typeKeys(launcher, key.bytes);
        EXPECT_TRUE(waitForGlyphs(launcher, 2, 32, "Keyboard Commands:", 2000)) << key.what;
        ASSERT_EQ(waitForScreen(launcher, expectedMainScreen(fixture, 1)), "") << key.what;
    }
    EXPECT_EQ(shortcutsRun(fixture), "");
    stopLauncher(launcher);
    removeFixture(fixture);
}

TEST(KeyboardOnATerminal, AnyKeyEndsTheErrorScreen) {
    for (const AnyKey& key : anyKeys) {
        Fixture fixture = standardFixture();
        unlink((fixture.folder + "/Beta.dat").c_str());
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture)) << key.what;
        typeKeys(launcher, "@");
        ASSERT_TRUE(waitForGlyphs(launcher, 1, 1, "Something horribly wrong happened")) << key.what;
        typeKeys(launcher, key.bytes);
        EXPECT_TRUE(waitForExit(launcher, 2000)) << key.what;
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

// Keys typed in the forms a terminal uses in application keypad mode and
// with a keyboard protocol a command left on: what they type acts.
TEST(KeyboardOnATerminal, KeypadAndProtocolKeysActAsWhatTheyType) {
    struct Case {
        const char* what;
        std::string run;  // the keys that run shortcut 1
    };
    const Case cases[] = {
        {"the keypad's 1", "\x1bOq"},
        {"1 from the keyboard protocol", "\x1b[49u"},
        {"1 with modifyOtherKeys", "\x1b[27;1;49~"},
        {"an 8-bit SS3 keypad 1", "\x8fq"},
    };
    for (const Case& c : cases) {
        Fixture fixture = standardFixture();
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture)) << c.what;
        typeKeys(launcher, c.run);
        EXPECT_TRUE(waitForFile(launcher, ranFile(fixture, 1), 2000)) << c.what;
        stopLauncher(launcher);
        removeFixture(fixture);
    }
    // The editor's prompt takes the keypad's digits and signs.
    Fixture fixture = standardFixture();
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    typeKeys(launcher, "c\x1bOq");
    ASSERT_TRUE(waitForGlyphs(launcher, 13, 1, "Type New Shortcut (Include Path):"));
    typeKeys(launcher, "\x1bOt\x1bOu\x1bOn\x1bOk\x1bOm\x1bOj\x1bOo\x1bOM");
    ASSERT_TRUE(waitForGlyphs(launcher, 14, 1, "Type new Name:"));
    typeKeys(launcher, "\x1b[110u\x1b[107;2u\x1bOM");
    EXPECT_TRUE(waitForGlyphs(launcher, 3, 1, "1-nK [45.+-*/]"));
    stopLauncher(launcher);
    removeFixture(fixture);
}

// Alt+Shift+P, Alt+] and Alt+[ send what begins a string or a control
// sequence; the pause after them cuts it. Keys typed on after a while act,
// however the user kept typing meanwhile.
TEST(KeyboardOnATerminal, ACutSequenceSwallowsKeysForAWhileOnly) {
    const AnyKey cuts[] = {{"Alt+Shift+P", "\x1bP"}, {"Alt+]", "\x1b]"}, {"Alt+[", "\x1b["}};
    for (const AnyKey& cut : cuts) {
        Fixture fixture = standardFixture();
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture)) << cut.what;
        pumpFor(launcher, 500);  // the probe's answers are in
        typeKeys(launcher, cut.bytes);
        pumpFor(launcher, 1000);
        typeKeys(launcher, "5");
        pumpFor(launcher, 1200);
        typeKeys(launcher, "1");
        EXPECT_TRUE(waitForFile(launcher, ranFile(fixture, 1), 2000)) << cut.what;
        ASSERT_TRUE(waitForMainScreen(launcher, fixture)) << cut.what;
        pumpFor(launcher, 300);
        EXPECT_EQ(shortcutsRun(fixture), "1") << cut.what;
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

// A command that turns on the keyboard protocol and modifyOtherKeys and
// ends: both are reset, after the command's own output.
TEST(KeyboardOnATerminal, KeyboardProtocolsACommandLeavesOnAreReset) {
    Fixture fixture = standardFixture();
    fixture.shortcuts[0].commands[0] = "printf '\\033[>1u\\033[>4;2mprotocols on'; touch Alpha-ran1";
    writeShortcutFile(fixture, 1);
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    typeKeys(launcher, "1");
    ASSERT_TRUE(waitForFile(launcher, ranFile(fixture, 1)));
    pumpFor(launcher, 500);  // the launcher takes the terminal back
    size_t after = launcher.written.find("protocols on");
    ASSERT_NE(after, std::string::npos);
    std::string back = launcher.written.substr(after);
    EXPECT_NE(back.find("\x1b[>4m"), std::string::npos) << "modifyOtherKeys reset";
    EXPECT_NE(back.find("\x1b[<99u"), std::string::npos) << "the keyboard protocol's flags popped";
    stopLauncher(launcher);
    removeFixture(fixture);
}

}  // namespace
