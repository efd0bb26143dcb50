// The screensaver on terminals that show no pixels (libvterm): half blocks
// in the colours of the frame buffer, the probe's answers kept out of the
// keys and off the screen, and the main screen back as it was after a key.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>

#include "fan.h"
#include "graphicsoutput.h"
#include "graphicsrun.h"

namespace {

enum { partRows = 50, upperHalf = 223, lowerHalf = 220, fullBlock = 219 };  // at most

// Each half of a cell shows one colour; for every frame the terminal showed,
// some number of the screensaver's lines leaves each half's colour the one
// that covers the most frame pixels under it. Where bright colours cannot be
// backgrounds, a cell whose two majority colours are both bright and differ
// cannot show them both and is not judged.
struct HalfBlockReplay {
    Fan fan;
    bool brightBackgrounds;
    int rows;  // of cells the picture is stretched over: 25, or 24
    int partOfRow[fanHeight];
    int counts[partRows][80][16];
    int shown[partRows][80];  // the colour the terminal shows for each half
    bool matches[25][80];
    int mismatched;
};

void startReplay(HalfBlockReplay& replay, bool brightBackgrounds, int rows) {
    startFan(replay.fan);
    replay.brightBackgrounds = brightBackgrounds;
    replay.rows = rows;
    // Half p of the cell rows starts at frame row 480 p / (2 rows), rounded down.
    int parts = 2 * rows;
    for (int part = 0; part < parts; ++part)
        for (int y = part * fanHeight / parts; y < (part + 1) * fanHeight / parts; ++y) replay.partOfRow[y] = part;
    memset(replay.counts, 0, sizeof replay.counts);
    for (int y = 0; y < fanHeight; ++y)
        for (int x = 0; x < fanWidth; ++x) ++replay.counts[replay.partOfRow[y]][x / 8][0];
}

// The colours that cover the most pixels of a half, as bits.
int majorityColours(const int (&counts)[16]) {
    int most = *std::max_element(counts, counts + 16), colours = 0;
    for (int colour = 0; colour < 16; ++colour)
        if (counts[colour] == most) colours |= 1 << colour;
    return colours;
}

bool cellMatches(const HalfBlockReplay& replay, int row, int column) {
    int upper = majorityColours(replay.counts[2 * row][column]);
    int lower = majorityColours(replay.counts[2 * row + 1][column]);
    if ((upper >> replay.shown[2 * row][column] & 1) && (lower >> replay.shown[2 * row + 1][column] & 1)) return true;
    if (replay.brightBackgrounds) return false;
    bool showable = (upper & lower) != 0 || (upper & 0xFF) != 0 || (lower & 0xFF) != 0;
    return !showable;
}

void judgeCell(HalfBlockReplay& replay, int row, int column) {
    bool now = cellMatches(replay, row, column);
    replay.mismatched += (replay.matches[row][column] ? 0 : -1) + (now ? 0 : 1);
    replay.matches[row][column] = now;
}

// The halves the terminal shows; "" or the first cell that is no half block.
std::string takeShownHalves(HalfBlockReplay& replay, const Emulator& emulator) {
    for (int row = 1; row <= replay.rows; ++row)
        for (int column = 1; column <= 80; ++column) {
            SeenCell cell = seenCell(emulator, row, column);
            int upper = cell.glyph == upperHalf || cell.glyph == fullBlock ? cell.foreground : cell.background;
            int lower = cell.glyph == lowerHalf || cell.glyph == fullBlock ? cell.foreground : cell.background;
            bool block = cell.glyph == ' ' || cell.glyph == upperHalf || cell.glyph == lowerHalf || cell.glyph == fullBlock;
            if (!block || upper < 0 || lower < 0)
                return "row " + std::to_string(row) + " column " + std::to_string(column) + ": glyph " +
                       std::to_string(cell.glyph) + " in " + std::to_string(cell.foreground) + " on " +
                       std::to_string(cell.background);
            replay.shown[2 * row - 2][column - 1] = upper;
            replay.shown[2 * row - 1][column - 1] = lower;
        }
    replay.mismatched = 0;
    for (int row = 0; row < replay.rows; ++row)
        for (int column = 0; column < 80; ++column) {
            replay.matches[row][column] = cellMatches(replay, row, column);
            replay.mismatched += replay.matches[row][column] ? 0 : 1;
        }
    return "";
}

// Draws lines until the shown halves match; false after 'limit' more lines.
bool replayUntilShown(HalfBlockReplay& replay, long limit, int& fewestMismatched) {
    std::vector<FanPixel> changed;
    bool dirty[25][80] = {};
    fewestMismatched = replay.mismatched;
    for (long line = 0; replay.mismatched > 0; ++line) {
        if (line == limit) return false;
        drawFanLine(replay.fan, changed);
        for (const FanPixel& pixel : changed) {
            int part = replay.partOfRow[pixel.y], column = pixel.x / 8;
            --replay.counts[part][column][pixel.before];
            ++replay.counts[part][column][pixel.after];
            dirty[part / 2][column] = true;
        }
        for (const FanPixel& pixel : changed) {
            int row = replay.partOfRow[pixel.y] / 2, column = pixel.x / 8;
            if (!dirty[row][column]) continue;
            dirty[row][column] = false;
            judgeCell(replay, row, column);
        }
        fewestMismatched = std::min(fewestMismatched, replay.mismatched);
    }
    return true;
}

// Every frame in the output, as the terminal showed it, checked in turn; the
// lines that each frame shows.
std::vector<long> linesOfEachFrame(const std::string& written, size_t from, bool brightBackgrounds,
                                   std::string& problem, int rows = 25) {
    std::vector<long> lines;
    static HalfBlockReplay replay;
    startReplay(replay, brightBackgrounds, rows);
    Emulator emulator;
    startEmulator(emulator, rows, 80);
    size_t fed = 0;
    for (const OutputFrame& frame : framesIn(written, from)) {
        feedEmulator(emulator, written.data() + fed, frame.end - fed);
        fed = frame.end;
        problem = takeShownHalves(replay, emulator);
        int fewest = 0;
        if (problem.empty() && !replayUntilShown(replay, 1000000, fewest))
            problem = "after " + std::to_string(replay.fan.lines) + " lines still " + std::to_string(fewest) +
                      " cells unlike the frame buffer";
        if (!problem.empty()) {
            problem = "frame " + std::to_string(lines.size() + 1) + ": " + problem;
            break;
        }
        lines.push_back(replay.fan.lines);
    }
    stopEmulator(emulator);
    return lines;
}

std::string describe(const LaunchSettings& settings) {
    std::string what = settings.term + (settings.colorterm.empty() ? "" : " COLORTERM=" + settings.colorterm);
    for (const std::string& entry : settings.environment) what += " " + entry;
    return what;
}

TEST(ScreensaverOnATerminal, HalfBlocksShowTheFrameBufferAndAKeyBringsTheMainScreenBack) {
    struct Kind {
        LaunchSettings settings;
        bool brightBackgrounds = true;
        bool kittyAsked = false;  // the Linux console and the multiplexers are not asked
    };
    Kind kinds[6];
    kinds[0].kittyAsked = true;
    kinds[5].settings.rows = 24;  // the picture in the 24 rows there are
    kinds[5].kittyAsked = true;
    kinds[1].settings.colorterm = "truecolor";
    kinds[1].kittyAsked = true;
    kinds[2].settings.term = "linux";
    kinds[2].brightBackgrounds = false;
    kinds[3].settings.term = "screen-256color";
    kinds[4].settings.environment = {"TMUX=/tmp/tmux-0/default,1,0"};
    for (const Kind& kind : kinds) {
        std::string what = describe(kind.settings) + " in " + std::to_string(kind.settings.rows) + " rows";
        Fixture fixture = standardFixture();
        Launcher launcher;
        ASSERT_TRUE(startAtMainScreen(launcher, fixture, kind.settings)) << what;
        size_t before = launcher.written.size();
        int64_t escaped = millisecondsNow();
        typeKeys(launcher, "\x1b");
        EXPECT_TRUE(waitForFrames(launcher, before, 6)) << what;
        int64_t shown = millisecondsNow() - escaped;
        typeKeys(launcher, "1");
        EXPECT_TRUE(waitForMainScreenAgain(launcher, fixture, before)) << what;
        pumpFor(launcher, 300);  // time for the key to run a command too, were it taken as one
        EXPECT_EQ(screenDifferences(launcher.emulator, mainScreenOf(launcher, fixture), 1, kind.settings.rows), "")
            << what;
        EXPECT_FALSE(launcher.emulator.cursorVisible) << what;
        EXPECT_FALSE(anyCommandRan(fixture)) << what << ": the key that ended the screensaver ran a command";

        std::vector<OutputFrame> frames = framesIn(launcher.written, before);
        EXPECT_EQ(bytesBetweenFrames(launcher.written, frames), "") << what;
        std::string problem;
        std::vector<long> lines =
            linesOfEachFrame(launcher.written, before, kind.brightBackgrounds, problem, kind.settings.rows);
        EXPECT_EQ(problem, "") << what;
        EXPECT_GE(lines.size(), 6u) << what;
        EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end())) << what;
        EXPECT_EQ(paceProblem(lines, shown), "") << what;
        EXPECT_EQ(launcher.written.find("\x1b_G") != std::string::npos, kind.kittyAsked) << what;
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

// The probe goes out just before the first clear, in the same write, so
// that whatever a terminal that does not know it makes of it is cleared
// away: st takes the sixel geometry query (CSI ? 2 ; 1 ; 0 S) for a scroll
// up of two rows. The main screen stands whole after it and its answers.
TEST(ScreensaverOnATerminal, TheProbeGoesJustBeforeTheFirstClearAndLeavesTheScreenWhole) {
    Fixture fixture = standardFixture();
    Launcher launcher;
    ASSERT_TRUE(startSilentUntilProbe(launcher, fixture));
    pumpFor(launcher, 300);  // time for the probe to spoil the screen, were it to
    EXPECT_EQ(screenDifferences(launcher.emulator, mainScreenOf(launcher, fixture)), "") << "after the probe";
    const std::string geometryQuery = "\x1b[?2;1;0S";
    std::string scrolling = launcher.written;
    size_t query = scrolling.find(geometryQuery);
    ASSERT_NE(query, std::string::npos);
    EXPECT_EQ(scrolling.find("OrvikPOS v3.2"), scrolling.find("OrvikPOS v3.2", query)) << "the probe came after the screen";
    scrolling.replace(query, geometryQuery.size(), "\x1b[2S");
    Emulator unknowing;
    startEmulator(unknowing, 25, 80);
    feedEmulator(unknowing, scrolling.data(), scrolling.size());
    EXPECT_EQ(screenDifferences(unknowing, mainScreenOf(launcher, fixture)), "") << "where the query scrolls";
    stopEmulator(unknowing);
    typeKeys(launcher, "\x1b[6;20;10t\x1b[?62;4;22c");
    pumpFor(launcher, 300);  // time for the answers to act as keys, were they taken as such
    EXPECT_EQ(screenDifferences(launcher.emulator, mainScreenOf(launcher, fixture)), "") << "after the answers";
    EXPECT_FALSE(anyCommandRan(fixture));
    // Pixels are known by the time of the first screensaver, without asking again.
    size_t escape = launcher.written.size();
    typeKeys(launcher, "\x1b");
    ASSERT_TRUE(waitForFrames(launcher, escape, 1));
    EXPECT_EQ(launcher.written.find("\x1b[c", escape), std::string::npos) << "the probe asked twice";
    std::vector<OutputFrame> frames = framesIn(launcher.written, escape);
    EXPECT_EQ(launcher.written.compare(frames[0].start, 8, "\x1b[1;1H\x1bP"), 0) << "the first frame is no sixel image";
    stopLauncher(launcher);
    removeFixture(fixture);
}

TEST(ScreensaverOnATerminal, TheProbesAnswersNeverBecomeKeysWhereverTheyArrive) {
    // The terminal's side after the probe: pieces, each followed by a pause
    // of 30 ms, at the main screen or after Escape; '2' is the key that
    // ends the screensaver.
    struct Case {
        const char* what;
        std::vector<std::string> atMainScreen, inScreensaver;
    };
    const Case cases[] = {
        {"all answers at the main screen", {"\x1b[6;20;10t\x1b[4;500;800t\x1b[?2;0;800;480S", "\x1b[?1;2c"}, {"2"}},
        {"a key before the answers", {}, {"2\x1b[6;20;10t\x1b[4;500;800t\x1b[?2;0;800;480S\x1b[?62;22c"}},
        {"a key between the answers", {}, {"\x1b_Gi=31;ENOENT:no such\x1b\\\x1b[6;20;10t", "2", "\x1b[?1;2c"}},
        {"answers in pieces on both sides of Escape", {"\x1b[6;2", "0;10t"}, {"\x1b[?", "2;0;80", "0;480S2\x1b[?6", "2;22c"}},
        {"a key and no answer", {}, {"2"}},
    };
    for (const Case& c : cases) {
        Fixture fixture = standardFixture();
        Launcher launcher;
        ASSERT_TRUE(startSilentUntilProbe(launcher, fixture)) << c.what;
        std::string all;
        for (const std::string& piece : c.atMainScreen) {
            typeKeys(launcher, piece);
            pumpFor(launcher, 30);
            all += piece;
        }
        size_t before = launcher.written.size();
        typeKeys(launcher, "\x1b");
        EXPECT_TRUE(waitForFrames(launcher, before, 1)) << c.what << ": " << shownBytes(all);
        for (const std::string& piece : c.inScreensaver) {
            typeKeys(launcher, piece);
            pumpFor(launcher, 30);
            all += piece;
        }
        EXPECT_TRUE(waitForMainScreenAgain(launcher, fixture, before)) << c.what << ": " << shownBytes(all);
        pumpFor(launcher, 300);  // time for an answer taken as a key to act
        EXPECT_EQ(screenDifferences(launcher.emulator, mainScreenOf(launcher, fixture)), "")
            << c.what << ": " << shownBytes(all);
        EXPECT_FALSE(anyCommandRan(fixture)) << c.what << ": " << shownBytes(all);
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

TEST(ScreensaverOnATerminal, ATerminalThatNeverAnswersGetsTheBlocksAndALateAnswerIsRemembered) {
    Fixture fixture = standardFixture();
    Launcher launcher;
    ASSERT_TRUE(startSilentUntilProbe(launcher, fixture));
    size_t before = launcher.written.size();
    typeKeys(launcher, "\x1b");
    ASSERT_TRUE(waitForFrames(launcher, before, 1));
    std::string problem;
    linesOfEachFrame(launcher.written, before, true, problem);
    EXPECT_EQ(problem, "");

    // The attributes arrive late, with sixel: no key, and the next run has pixels without asking again.
    typeKeys(launcher, "\x1b[?62;4;22c");
    size_t answered = launcher.written.size();
    EXPECT_TRUE(waitForFrames(launcher, answered, 3)) << "the late answer ended the screensaver";
    EXPECT_EQ(launcher.written.find("\x1bP", answered), std::string::npos) << "sixel in the run that had blocks";
    typeKeys(launcher, "x");
    EXPECT_TRUE(waitForMainScreenAgain(launcher, fixture, answered));
    pumpFor(launcher, 200);
    size_t again = launcher.written.size();
    typeKeys(launcher, "\x1b");
    EXPECT_TRUE(waitForFrames(launcher, again, 2));
    EXPECT_EQ(launcher.written.find("\x1b[c", again), std::string::npos) << "the probe asked twice";
    std::vector<OutputFrame> frames = framesIn(launcher.written, again);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(launcher.written.compare(frames[0].start, 8, "\x1b[1;1H\x1bP"), 0)
        << "the second run's first frame is no sixel image";
    typeKeys(launcher, "y");
    EXPECT_TRUE(waitForMainScreenAgain(launcher, fixture, again));
    pumpFor(launcher, 200);
    EXPECT_EQ(screenDifferences(launcher.emulator, mainScreenOf(launcher, fixture)), "");
    EXPECT_FALSE(anyCommandRan(fixture));
    stopLauncher(launcher);
    removeFixture(fixture);
}

TEST(ScreensaverOnATerminal, WithNeitherPixelsNorColoursItIsTheErrorScreen) {
    Fixture fixture = standardFixture();
    Launcher launcher;
    LaunchSettings monochrome;
    monochrome.term = "xterm-mono";
    ASSERT_TRUE(startAtMainScreen(launcher, fixture, monochrome));
    typeKeys(launcher, "\x1b");
    EXPECT_TRUE(waitForGlyphs(launcher, 1, 1, "Something horribly wrong happened, something that I did NOT expect."));
    typeKeys(launcher, "x");
    EXPECT_TRUE(waitForExit(launcher));
    stopLauncher(launcher);
    removeFixture(fixture);
}

}  // namespace
