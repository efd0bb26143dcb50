// The screensaver on pixel terminals, played by the test itself: it answers
// the probe as a sixel or kitty terminal would, takes the images the launcher
// sends apart (sixel decoded by libsixel) and finds, for every frame, a number
// of the screensaver's lines whose frame buffer the picture shows exactly,
// scaled as the image pixels' centres fall.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include "fan.h"
#include "graphicsoutput.h"
#include "graphicsrun.h"

namespace {

// For each frame pixel, the colour the picture shows it in; -1 where no
// image pixel's centre falls on it (a picture smaller than the frame).
struct PixelReplay {
    Fan fan;
    std::vector<int> shown;
    long mismatched;
};

std::string takeShownPixels(PixelReplay& replay, const Picture& picture) {
    replay.shown.assign(static_cast<size_t>(fanWidth) * fanHeight, -1);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            int fx = (2 * x + 1) * fanWidth / (2 * picture.width), fy = (2 * y + 1) * fanHeight / (2 * picture.height);
            int colour = picture.pixels[static_cast<size_t>(y) * picture.width + x];
            int& shown = replay.shown[static_cast<size_t>(fy) * fanWidth + fx];
            if (shown >= 0 && shown != colour)
                return "image pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") shows frame pixel (" +
                       std::to_string(fx) + ", " + std::to_string(fy) + ") unlike its neighbour";
            shown = colour;
        }
    replay.mismatched = 0;
    for (size_t i = 0; i < replay.shown.size(); ++i)
        replay.mismatched += replay.shown[i] >= 0 && replay.shown[i] != replay.fan.pixels[i];
    return "";
}

bool replayUntilShown(PixelReplay& replay, long limit, long& fewestMismatched) {
    std::vector<FanPixel> changed;
    fewestMismatched = replay.mismatched;
    for (long line = 0; replay.mismatched > 0; ++line) {
        if (line == limit) return false;
        drawFanLine(replay.fan, changed);
        for (const FanPixel& pixel : changed) {
            int shown = replay.shown[static_cast<size_t>(pixel.y) * fanWidth + pixel.x];
            if (shown < 0) continue;
            replay.mismatched += (shown == pixel.after ? -1 : 0) + (shown == pixel.before ? 1 : 0);
        }
        fewestMismatched = std::min(fewestMismatched, replay.mismatched);
    }
    return true;
}

enum Protocol { sixel, kitty };

// A frame interval's lines at the launcher's pace, 8000 a second and 20 frames a second.
const long firstBurst = 8000 * 50 / 1000;

// Every frame in the output painted over the picture in turn; the lines that each frame shows.
std::vector<long> linesOfEachFrame(const std::string& written, size_t from, Protocol protocol, int cellHeight,
                                   Picture picture, std::string& problem) {
    std::vector<long> lines;
    PixelReplay replay;
    startFan(replay.fan);
    picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, 0);  // cleared to black
    for (const OutputFrame& frame : framesIn(written, from)) {
        std::string bytes = written.substr(frame.start, frame.end - frame.start);
        problem = protocol == sixel ? applySixelFrame(bytes, cellHeight, picture) : applyKittyFrame(bytes, picture);
        if (problem.empty()) problem = takeShownPixels(replay, picture);
        long fewest = 0;
        if (problem.empty() && !replayUntilShown(replay, 4000000, fewest))
            problem = "after " + std::to_string(replay.fan.lines) + " lines still " + std::to_string(fewest) +
                      " frame pixels unlike the picture";
        if (!problem.empty()) {
            problem = "frame " + std::to_string(lines.size() + 1) + ": " + problem;
            break;
        }
        lines.push_back(replay.fan.lines);
    }
    return lines;
}

// Started silent, the answers typed once the probe is out, then Escape.
bool startScreensaver(Launcher& launcher, const Fixture& fixture, LaunchSettings settings, const std::string& answers,
                      size_t& before, int64_t& escaped) {
    if (!startSilentUntilProbe(launcher, fixture, settings)) return false;
    typeKeys(launcher, answers);
    pumpFor(launcher, 100);  // the answers come a moment before the person presses Escape
    before = launcher.written.size();
    escaped = millisecondsNow();
    typeKeys(launcher, "\x1b");
    return waitForFrames(launcher, before, 6);
}

// A key, and the main screen as it was with nothing run.
void expectMainScreenBack(Launcher& launcher, const Fixture& fixture, size_t before, const std::string& what) {
    typeKeys(launcher, "3");
    EXPECT_TRUE(waitForMainScreenAgain(launcher, fixture, before)) << what;
    pumpFor(launcher, 300);  // time for the key to run a command too, were it taken as one
    EXPECT_EQ(screenDifferences(launcher.emulator, mainScreenOf(launcher, fixture)), "") << what;
    EXPECT_FALSE(anyCommandRan(fixture)) << what << ": the key that ended the screensaver ran a command";
}

TEST(PixelScreensaver, SixelImagesShowTheFrameBufferScaledToTheCells) {
    struct Case {
        const char* what;
        std::string answers;
        int pixelWidth, pixelHeight;  // of the pseudo-terminal
        int cellWidth, cellHeight;    // the image's
    };
    const Case cases[] = {
        {"the cell size told", "\x1b[6;20;10t\x1b[4;500;800t\x1b[?2;0;1000;1000S\x1b[?62;4;22c", 0, 0, 10, 20},
        {"the text area told", "\x1b[4;375;720t\x1b[?62;4;22c", 0, 0, 9, 15},
        {"the terminal's pixels", "\x1b[?12;4c", 1120, 600, 14, 24},
    };
    for (const Case& c : cases) {
        Fixture fixture = standardFixture();
        Launcher launcher;
        LaunchSettings settings;
        settings.pixelWidth = c.pixelWidth;
        settings.pixelHeight = c.pixelHeight;
        size_t before = 0;
        int64_t escaped = 0;
        ASSERT_TRUE(startScreensaver(launcher, fixture, settings, c.answers, before, escaped)) << c.what;
        int64_t shown = millisecondsNow() - escaped;
        expectMainScreenBack(launcher, fixture, before, c.what);

        std::vector<OutputFrame> frames = framesIn(launcher.written, before);
        ASSERT_FALSE(frames.empty()) << c.what;
        EXPECT_EQ(bytesBetweenFrames(launcher.written, frames), "") << c.what;
        std::string problem;
        std::vector<long> lines = linesOfEachFrame(launcher.written, before, sixel, c.cellHeight,
                                                   Picture{80 * c.cellWidth, 25 * c.cellHeight, {}}, problem);
        EXPECT_EQ(problem, "") << c.what;
        EXPECT_GE(lines.size(), 6u) << c.what;
        EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end())) << c.what;
        if (!lines.empty()) {
            EXPECT_GE(lines[0], firstBurst) << c.what << ": the first frame shows the first burst of lines";
        }
        EXPECT_EQ(paceProblem(lines, shown), "") << c.what;
        // Images in sixel display mode (no scrolling at the bottom row) from before the first frame;
        // leaving ends it and clears the terminal, and the images with it, before the text screen.
        EXPECT_LT(launcher.written.find("\x1b[?80h", before), frames[0].start) << c.what;
        size_t after = frames.back().end, mainScreen = launcher.written.find("OrvikPOS v3.2", after);
        EXPECT_LT(launcher.written.find("\x1b[?80l", after), mainScreen) << c.what;
        EXPECT_LT(launcher.written.find("\x1b[H\x1b[2J", after), mainScreen) << c.what;
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

TEST(PixelScreensaver, KittyImagesAreTheFrameBufferItselfAndGoAwayAfter) {
    Fixture fixture = standardFixture();
    Launcher launcher;
    size_t before = 0;
    int64_t escaped = 0;
    ASSERT_TRUE(
        startScreensaver(launcher, fixture, LaunchSettings(), "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", before, escaped));
    int64_t shown = millisecondsNow() - escaped;
    expectMainScreenBack(launcher, fixture, before, "kitty");

    std::vector<OutputFrame> frames = framesIn(launcher.written, before);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(bytesBetweenFrames(launcher.written, frames), "");
    std::string problem;
    std::vector<long> lines = linesOfEachFrame(launcher.written, before, kitty, 0, Picture{0, 0, {}}, problem);
    EXPECT_EQ(problem, "");
    EXPECT_GE(lines.size(), 6u);
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
    if (!lines.empty()) {
        EXPECT_GE(lines[0], firstBurst) << "the first frame shows the first burst of lines";
    }
    EXPECT_EQ(paceProblem(lines, shown), "");
    // Leaving takes the image away before the text screen comes back.
    size_t after = frames.back().end;
    EXPECT_LT(launcher.written.find("\x1b_Ga=d,d=I,i=1,q=2\x1b\\", after), launcher.written.find("OrvikPOS v3.2", after));
    stopLauncher(launcher);
    removeFixture(fixture);
}

// The bytes the process has handed to write() so far.
long bytesWritten(pid_t pid) {
    std::string io = readBytes("/proc/" + std::to_string(pid) + "/io");
    size_t at = io.find("wchar:");
    return at == std::string::npos ? -1 : atol(io.c_str() + at + 6);
}

// Takes nothing from the terminal until the launcher's writes have stood
// still for several frames' time: its buffer is full, whatever the speed
// at which the frames filled it.
bool stopsWritingToATerminalThatTakesNothing(pid_t pid) {
    long seen = bytesWritten(pid);
    int still = 0;
    for (int64_t until = millisecondsNow() + 10000; still < 5 && millisecondsNow() < until;) {
        usleep(30 * 1000);
        long now = bytesWritten(pid);
        still = now == seen ? still + 1 : 0;
        seen = now;
    }
    return still == 5 && seen > 0;
}

// A terminal that takes nothing for a while: the launcher goes on drawing
// without queueing frames, so the frame after the pause shows far more
// lines than one frame's worth.
TEST(PixelScreensaver, ATerminalThatTakesNothingForAWhileGetsNoQueueOfFrames) {
    Fixture fixture = standardFixture();
    Launcher launcher;
    size_t before = 0;
    int64_t escaped = 0;
    ASSERT_TRUE(startScreensaver(launcher, fixture, LaunchSettings(), "\x1b[6;20;10t\x1b[?62;4;22c", before, escaped));
    ASSERT_TRUE(stopsWritingToATerminalThatTakesNothing(launcher.pid)) << "it went on writing";
    usleep(1000 * 1000);  // the lines of some thirty frames, at the launcher's pace
    EXPECT_TRUE(waitForFrames(launcher, before, framesIn(launcher.written, before).size() + 6));
    expectMainScreenBack(launcher, fixture, before, "sixel");
    std::string problem;
    std::vector<long> lines =
        linesOfEachFrame(launcher.written, before, sixel, 20, Picture{800, 500, {}}, problem);
    EXPECT_EQ(problem, "");
    ASSERT_GE(lines.size(), 10u);
    std::vector<long> gaps;
    for (size_t k = 1; k < lines.size(); ++k) gaps.push_back(lines[k] - lines[k - 1]);
    std::sort(gaps.begin(), gaps.end());
    EXPECT_GE(gaps.back(), 5 * gaps[gaps.size() / 2]) << "frames queued while the terminal took nothing";
    stopLauncher(launcher);
    removeFixture(fixture);
}

TEST(PixelScreensaver, ASignalDuringTheFramesLeavesSixelDisplayModeToo) {
    Fixture fixture = standardFixture();
    Launcher launcher;
    size_t before = 0;
    int64_t escaped = 0;
    ASSERT_TRUE(startScreensaver(launcher, fixture, LaunchSettings(), "\x1b[6;20;10t\x1b[?62;4;22c", before, escaped));
    kill(launcher.pid, SIGTERM);
    EXPECT_TRUE(waitForExit(launcher));
    size_t lastFrame = launcher.written.rfind("\x1b[?2026h");
    ASSERT_NE(lastFrame, std::string::npos);
    EXPECT_NE(launcher.written.find("\x1b[?80l", lastFrame), std::string::npos);
    EXPECT_TRUE(launcher.emulator.cursorVisible);
    stopLauncher(launcher);
    removeFixture(fixture);
}

}  // namespace
