// The shortcut editor on a terminal: what it writes to the shortcut file,
// and how typed UTF-8 is stored and shown.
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
