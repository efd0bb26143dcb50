// Hostile terminal input to the real launcher: escape sequences cut by a
// pause, sequences that never end, bursts of mouse reports, reports beyond
// the screen, and names that hold terminal controls.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/memory/codepage.h"
#include "fixture.h"
#include "memory.h"
#include "spawn.h"

namespace {

// Keys until it ends: the main screen, the error screen or a screensaver
// may each take one.
bool quitsWithKeys(Launcher& launcher) {
    for (int attempt = 0; attempt < 6 && !launcher.ended; ++attempt) {
        typeKeys(launcher, "q");
        waitForExit(launcher, 1500);
    }
    return launcher.ended;
}

void expectEndedWell(Launcher& launcher, const std::string& what) {
    EXPECT_TRUE(quitsWithKeys(launcher)) << what;
    EXPECT_TRUE(WIFEXITED(launcher.status) && WEXITSTATUS(launcher.status) == 0)
        << what << ": status " << launcher.status;
    EXPECT_EQ(seenGlyphs(launcher.emulator, 1, 26, 51), "Orvik Professional OS v3.2") << what;
}

TEST(HostileInput, SequencesCutByAPauseNeitherHangNorCrash) {
    struct Cut {
        std::string before, after;
    };
    const Cut cuts[] = {
        {"\x1b", "[A"},          {"\x1b[", "B"},           {"\x1b[1", "5~"},        {"\x1bO", "P"},
        {"\x1b[[", "A"},         {"\x1b[<0;3", "0;12M"},   {"\x1b[<0;30;12", "m"},  {"\x1b[M", " 5-"},
        {"\xe2\x94", "\x80"},    {"\x1b[<", "64;30;12M"},  {"\x1b[?", "1;2c"},        {"\x1b]11;rgb:1", "/2/3\x1b\\"},
        {"\x1bP>|x\x1b", "\\"},     {"\x1b(", "0"},
    };
    for (const Cut& cut : cuts) {
        std::string what = "\"" + shownBytes(cut.before) + "\" | \"" + shownBytes(cut.after) + "\"";
        Fixture fixture = standardFixture();
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture)) << what;
        typeKeys(launcher, cut.before);
        pumpFor(launcher, 600);  // longer than the launcher waits for the rest of a sequence
        typeKeys(launcher, cut.after);
        expectEndedWell(launcher, what);
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

TEST(HostileInput, ASequenceThatNeverEndsIsNotWaitedForForever) {
    const std::string endless[] = {"\x1b[" + std::string(20000, '1'), "\x1b[<" + std::string(20000, ';'),
                                   "\x1b[" + std::string(20000, ' '), "\x1b]" + std::string(20000, '1'),
                                   "\x1bP" + std::string(20000, 'q'), "\x1b_" + std::string(20000, 'G')};
    for (const std::string& bytes : endless) {
        std::string what = shownBytes(bytes.substr(0, 4)) + "... of " + std::to_string(bytes.size()) + " bytes";
        Fixture fixture = standardFixture();
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture)) << what;
        feedInput(launcher, bytes);
        expectEndedWell(launcher, what);
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

TEST(HostileInput, ABurstOfTenThousandMouseReports) {
    Fixture fixture = standardFixture();
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));
    // Presses and releases on row 12, which is no region, and motion all over.
    std::string burst;
    for (int i = 0; i < 10000; ++i) {
        int column = 1 + i % 80, row = 2 + i % 23;
        switch (i % 4) {
        case 0: burst += "\x1b[<0;" + std::to_string(column) + ";12M"; break;
        case 1: burst += "\x1b[<0;" + std::to_string(column) + ";12m"; break;
        case 2: burst += "\x1b[<35;" + std::to_string(column) + ";" + std::to_string(row) + "M"; break;
        case 3: burst += "\x1b[<65;" + std::to_string(column) + ";" + std::to_string(row) + "M"; break;
        }
    }
    int64_t started = millisecondsNow();
    feedInput(launcher, burst);
    long peak = peakMemoryKiB(launcher.pid);
    typeKeys(launcher, "q");
    EXPECT_TRUE(waitForExit(launcher, 30000)) << "the reports and then the key are taken in turn";
    std::printf("10 000 reports (%zu bytes) and the key taken in %lld ms; peak memory %ld KiB\n", burst.size(),
                static_cast<long long>(millisecondsNow() - started), peak);
    if (peakMemoryMeasurable()) {
        EXPECT_LT(peak, 64 * 1024) << "KiB at the peak";
    }
    EXPECT_TRUE(WIFEXITED(launcher.status) && WEXITSTATUS(launcher.status) == 0);
    for (int k = 1; k <= 9; ++k) EXPECT_FALSE(fileExists(fixture.folder + "/Alpha-ran" + std::to_string(k))) << k;
    stopLauncher(launcher);
    removeFixture(fixture);
}

// A report beyond the 80 x 25 cells acts on nothing, however large the
// number: never at the screen's edge (row 8, column 95 is no click on
// shortcut 6, row 10, column 95 none on Quit). The wheel and the buttons
// beyond the third (SGR 64-67, 128-131) on a shortcut do nothing either.
TEST(HostileInput, MouseReportsBeyondTheScreenAndOtherButtonsDoNothing) {
    struct Far {
        int column, row;
        int shortcutRun;  // 0: none
        std::string bytes = "";  // else sent in place of a left click
    };
    const Far reports[] = {
        {95, 8, 0}, {95, 10, 0}, {200, 8, 0}, {40000, 8, 0}, {65576, 8, 0}, {131112, 8, 0}, {30, 65544, 0},
        {30, 999999, 0}, {60, 8, 6},
        {60, 8, 0, "\x1b[<64;60;8M\x1b[<65;60;8M"}, {60, 8, 0, "\x1b[<128;60;8M\x1b[<128;60;8m"},
        {60, 8, 0, "\x1b[<129;60;8M\x1b[<129;60;8m\x1b[<130;60;8M\x1b[<131;60;8M"},
        {60, 10, 0, "\x1b[M\xa0\x5c\x2a\x1b[M\xa3\x5c\x2a"},  // back pressed and released, X10 form
    };
    for (const Far& r : reports) {
        std::string what = "a click at column " + std::to_string(r.column) + ", row " + std::to_string(r.row) +
                           (r.bytes.empty() ? "" : " as " + shownBytes(r.bytes));
        Fixture fixture = standardFixture();
        LaunchSettings wide;
        wide.columns = 100;
        wide.rows = 30;
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture, wide)) << what;
        if (r.bytes.empty())
            clickAt(launcher, r.row, r.column);
        else
            typeKeys(launcher, r.bytes);
        if (r.shortcutRun) {
            EXPECT_TRUE(waitForFile(launcher, fixture.folder + "/Alpha-ran" + std::to_string(r.shortcutRun))) << what;
        } else {
            pumpFor(launcher, 500);  // the time a wrong shortcut has to show itself
        }
        EXPECT_FALSE(launcher.ended) << what << ": the exit screen";
        for (int k = 1; k <= 9; ++k)
            EXPECT_EQ(fileExists(fixture.folder + "/Alpha-ran" + std::to_string(k)), k == r.shortcutRun)
                << what << ": shortcut " << k;
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

// The terminal sees the names' bytes only as glyphs: nothing of them arrives
// as a control code or an escape sequence.
TEST(HostileInput, NamesWithTerminalControlsArriveAsGlyphs) {
    const std::string names[9] = {
        "\x1b[2J\x1b[H\x1b" "c", "\x1b]0;title\x07\x1b#8", "\x1b(0lqk\x0e\x0f", "\x1b[?1049h\x1b[?1000h",
        "\x9b" "31m\x90q\x9c", "\xc2\x9b" "31m\xc2\x85", "a\rb\nc\bd\te\f", "\x07\x07\x1b[6n", "\x1bP+q\x1b\\",
    };
    Fixture fixture = standardFixture();
    for (int k = 0; k < 9; ++k) fixture.shortcuts[0].names[k] = names[k];
    writeShortcutFile(fixture, 1);
    Launcher launcher;
    ASSERT_TRUE(startAtMainScreen(launcher, fixture));

    ExpectedScreen expected = expectedMainScreen(fixture, 1);
    const int places[3] = {4, 29, 54};
    for (int k = 0; k < 9; ++k) {
        Text glyphs = utf8ToCodePage437(Text(names[k].data(), names[k].size()));
        ExpectedCell* entry = &expected.cells[6 + k / 3][places[k % 3] - 1];
        for (size_t i = 0; i < names[k].size(); ++i) entry[i] = ExpectedCell{' ', 14, 0, true};
        for (size_t i = 0; i < glyphs.length; ++i)
            entry[i] = ExpectedCell{static_cast<uint8_t>(glyphs.bytes[i]), 15, 0, true};
    }
    EXPECT_EQ(waitForScreen(launcher, expected), "");

    const std::string& out = launcher.written;
    const char* const never[] = {"\x1b]", "\x1b#", "\x1b(0", "\x1b" "c", "\x1bP+q", "\x1b[6n",
                                 "\x1b[?1049h", "\x0e", "\x0f", "\x07", "\x0c", "\x0b"};
    for (const char* fragment : never)
        EXPECT_EQ(out.find(fragment), std::string::npos) << "the output holds \"" << shownBytes(fragment) << "\"";
    // Glyphs go out as UTF-8, never as C1 controls.
    for (size_t at = 0; at < out.size();) {
        size_t length = utf8CharacterLength(out.data(), out.size(), at);
        unsigned char lead = static_cast<unsigned char>(out[at]);
        ASSERT_FALSE(length == 1 && lead >= 0x80) << "a byte " << int(lead) << " that is not UTF-8, at " << at;
        ASSERT_FALSE(length == 2 && lead == 0xC2 && static_cast<unsigned char>(out[at + 1]) < 0xA0)
            << "a C1 control at " << at;
        at += length;
    }
    stopLauncher(launcher);
    removeFixture(fixture);
}

}  // namespace
