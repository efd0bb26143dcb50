// The shortcut editor on a terminal: what it writes to the shortcut file,
// and how typed UTF-8 is stored and shown.
#include <algorithm>
#include <gtest/gtest.h>

#include "fixture.h"

struct Edit {
    std::string command, name;  // as typed, UTF-8
    std::string listed;         // the listing's row, code page 437
    std::string shown;          // the entry on the main screen, code page 437
};

TEST(EditorOnATerminal, SavesTheTypedShortcutAndShowsItInTheListing) {
    const Edit edits[] = {
        {"ls -l /tmp, and more", "Listing", "3-Listing [ls -l /tmp, and more]", "3 Listing"},
        {"printf 'caf\xC3\xA9'", "Caf\xC3\xA9 \xC2\xBD \xE2\x98\xBA \xE4\xB8\xAD",
         "3-Caf\x82 \xAB \x01 ? [printf 'caf\x82']", "3 Caf\x82 \xAB \x01 ?"},
        {"", "", "3- []", "3 "},
    };
    for (const Edit& edit : edits) {
        Fixture fixture = standardFixture();
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture));
        typeKeys(launcher, "C");
        ASSERT_TRUE(waitForGlyphs(launcher, 1, 1, "Program Change"));
        EXPECT_TRUE(waitForGlyphs(launcher, 5, 1, "3-Three [touch Alpha-ran3]"));
        typeKeys(launcher, "3");
        ASSERT_TRUE(waitForGlyphs(launcher, 13, 1, "Type New Shortcut (Include Path):"));
        typeKeys(launcher, edit.command + "\r");
        ASSERT_TRUE(waitForGlyphs(launcher, 14, 1, "Type new Name: "));
        typeKeys(launcher, edit.name + "\r");
        EXPECT_TRUE(waitForGlyphs(launcher, 5, 1, edit.listed + " ")) << edit.name;
        Shortcuts saved = fixture.shortcuts[0];
        saved.commands[2] = edit.command;
        saved.names[2] = edit.name;
        EXPECT_EQ(readBytes(fixture.folder + "/Alpha.dat"), shortcutLine(saved)) << edit.name;
        typeKeys(launcher, "0");
        EXPECT_TRUE(waitForGlyphs(launcher, 7, 52, edit.shown + " ")) << edit.name;
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

// Control characters typed into a line are refused with the line's beep,
// so that one command line never becomes two; Ctrl-U and Esc take back
// what was typed.
TEST(EditorOnATerminal, ATypedLineRefusesControlCharactersAndClearsOnCtrlUAndEsc) {
    struct Case {
        const char* what;
        std::vector<std::string> typed;  // typed 100 ms apart, as a hand types Esc and then a key
        std::string saved;
        size_t beeps;
    };
    const Case cases[] = {
        {"a line feed", {"echo one\ntwo"}, "echo onetwo", 1},
        {"Tab and Ctrl-A", {"a\tb\x01" "c"}, "abc", 2},
        {"Ctrl-U", {"rm -rf old\x15" "echo new"}, "echo new", 0},
        {"Esc", {"rm -rf old\x1b", "echo new"}, "echo new", 0},
        // ESC and a key at once is Alt with that key, which types nothing and takes nothing back.
        {"Alt+B, Alt+Backspace and Alt+Enter", {"echo kept\x1b" "b\x1b\x7f\x1b\r"}, "echo kept", 0},
    };
    for (const Case& c : cases) {
        Fixture fixture = standardFixture();
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture)) << c.what;
        typeKeys(launcher, "C3");
        ASSERT_TRUE(waitForGlyphs(launcher, 13, 1, "Type New Shortcut (Include Path):")) << c.what;
        size_t from = launcher.written.size();
        for (const std::string& piece : c.typed) {
            typeKeys(launcher, piece);
            usleep(100000);
        }
        typeKeys(launcher, "\r");
        ASSERT_TRUE(waitForGlyphs(launcher, 14, 1, "Type new Name: ")) << c.what;
        std::string echoed = launcher.written.substr(from);
        EXPECT_EQ(static_cast<size_t>(std::count(echoed.begin(), echoed.end(), '\x07')), c.beeps) << c.what;
        EXPECT_EQ(seenGlyphs(launcher.emulator, 13, 34, 33 + static_cast<int>(c.saved.size()) + 1), c.saved + " ")
            << c.what;
        typeKeys(launcher, "Name\r");
        Shortcuts saved = fixture.shortcuts[0];
        saved.commands[2] = c.saved;
        saved.names[2] = "Name";
        EXPECT_TRUE(waitForGlyphs(launcher, 5, 1, "3-Name [" + c.saved + "]")) << c.what;
        EXPECT_EQ(shownBytes(readBytes(fixture.folder + "/Alpha.dat")), shownBytes(shortcutLine(saved))) << c.what;
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}
