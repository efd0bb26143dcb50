// The screensaver's random sequence and the lines it draws.
#include <cmath>

#include "machine.h"
#include "platform/memory/framebuffer.h"
#include "screens.h"
#include "screens/screens.h"

namespace {

class Screensaver : public Machine {
protected:
    void SetUp() override {
        Machine::SetUp();
        writeFolders("", "Games", "Work", "Tools");
        writeNumberedShortcuts("Games.dat", "");
    }
};

struct Line {
    int x, y, colour;
};

// The end points and colours of the sequence, from its definition in floating point.
std::vector<Line> expectedLines(int count) {
    std::vector<Line> lines;
    startScreensaverSequence();
    for (int i = 0; i < count; ++i) {
        double r[3];
        for (double& value : r) value = nextScreensaverRandom() / 16777216.0;
        lines.push_back(Line{static_cast<int>(std::floor(r[0] * 800)) + 1, static_cast<int>(std::floor(r[1] * 800)) + 1,
                             static_cast<int>(std::floor(r[2] * 15)) + 1});
    }
    return lines;
}

int pixelsOfColour(int colour) {
    int n = 0;
    for (auto& row : frameBuffer)
        for (uint8_t p : row) n += p == colour;
    return n;
}

// Every pixel of the line's visible part lies within half a pixel of the true
// line, one pixel per step along its longer axis.
void expectRasterised(const Line& line) {
    int dx = line.x - 350, dy = line.y - 350;
    bool xMajor = std::abs(dx) >= std::abs(dy);
    int steps = std::max(std::abs(dx), std::abs(dy));
    int drawn = 0;
    for (int i = 0; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        int major = xMajor ? 350 + (dx > 0 ? i : -i) : 350 + (dy > 0 ? i : -i);
        double minor = xMajor ? 350 + t * dy : 350 + t * dx;
        int x0 = xMajor ? major : static_cast<int>(std::floor(minor - 0.5)), y0 = xMajor ? static_cast<int>(std::floor(minor - 0.5)) : major;
        bool found = false;
        for (int d = 0; d <= 2 && !found; ++d) {
            int x = xMajor ? x0 : x0 + d, y = xMajor ? y0 + d : y0;
            double error = std::fabs((xMajor ? y : x) - minor);
            if (x < 0 || x >= 640 || y < 0 || y >= 480 || error > 0.5) continue;
            found = frameBuffer[y][x] == line.colour;
        }
        bool visible = (xMajor ? major : static_cast<int>(std::lround(minor))) >= 0 &&
                       (xMajor ? std::lround(minor) : major) < (xMajor ? 480 : 480) &&
                       (xMajor ? major : std::lround(minor)) < 640;
        if (visible && i > 3) {
            EXPECT_TRUE(found) << "line to (" << line.x << ", " << line.y << ") step " << i;
        }
        drawn += found;
    }
    EXPECT_GT(drawn, 0);
}

TEST_F(Screensaver, TheSequenceStartsWithTheKnownValues) {
    startScreensaverSequence();
    const double first[4] = {0.7055475, 0.5334240, 0.5795186, 0.2895625};
    for (double value : first) EXPECT_NEAR(nextScreensaverRandom() / 16777216.0, value, 5e-8);
    const Line known[3] = {{565, 427, 9}, {232, 242, 12}, {12, 609, 13}};
    std::vector<Line> lines = expectedLines(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ((std::vector<int>{lines[i].x, lines[i].y, lines[i].colour}),
                  (std::vector<int>{known[i].x, known[i].y, known[i].colour}))
            << "line " << i + 1;
}

TEST_F(Screensaver, TheFirstThreeLinesAreDrawnAndClippedAtTheBottomEdge) {
    scriptKey("\x1B");
    scriptWait(2);  // three lines: a key poll after each
    scriptKey("1");
    runProgram();
    ScreenShot inGraphics = screenShots.back();
    for (const ScreenShot& shot : screenShots)
        if (shot.reason == "key" && shot.mode == 12) inGraphics = shot;
    EXPECT_EQ(inGraphics.mode, 12);
    const Line lines[3] = {{565, 427, 9}, {232, 242, 12}, {12, 609, 13}};
    int total = 0;
    for (const Line& line : lines) total += pixelsOfColour(line.colour);
    // One pixel a step of the longer axis: 216 and 119 pixels; the third runs x-major
    // and is on the screen while 350 + i x 259/338 rounds to at most 479, i = 0..169.
    EXPECT_EQ(total, 216 + 119 + 170 - 2) << "the start pixel is shared";
    EXPECT_EQ(pixelsOfColour(0), 640 * 480 - total);
    for (const Line& line : lines) expectRasterised(line);
    EXPECT_EQ(frameBuffer[427][565], 9);
    EXPECT_EQ(frameBuffer[242][232], 12);
    EXPECT_EQ(frameBuffer[350][350], 13) << "the last line drawn over the common start";
    bool bottomReached = false;
    for (int x = 0; x < 640; ++x) bottomReached |= frameBuffer[479][x] == 13;
    EXPECT_TRUE(bottomReached);
    EXPECT_EQ(commandLog, (std::vector<std::string>{"cd", "cd"})) << "the key that ends it is consumed";
    ScreenShot back = currentScreen();
    EXPECT_EQ(back.mode, 0);
    EXPECT_EQ(rowText(back, 1).substr(34, 13), "OrvikPOS v3.2");
    EXPECT_TRUE(mousePointerShownForTest());
}

TEST_F(Screensaver, ASecondRunContinuesTheSequence) {
    scriptKey("\x1B");
    scriptWait(2);
    scriptKey(std::string("\0;", 2));  // an extended key ends it too
    scriptKey("\x1B");
    scriptKey("x");
    runProgram();
    Line fourth = expectedLines(4)[3];
    int colours = 0;
    for (int c = 1; c < 16; ++c) colours += pixelsOfColour(c) > 0;
    EXPECT_EQ(colours, 1) << "one line in the second run";
    EXPECT_GT(pixelsOfColour(fourth.colour), 0);
    expectRasterised(fourth);
}

TEST_F(Screensaver, NoLineTouchesRowZeroOrColumnZero) {
    scriptKey("\x1B");
    scriptWait(3000);
    scriptKey("x");
    runProgram();
    for (int i = 0; i < 640; ++i) EXPECT_EQ(frameBuffer[0][i], 0) << "row 0, x " << i;
    for (int i = 0; i < 480; ++i) EXPECT_EQ(frameBuffer[i][0], 0) << "column 0, y " << i;
    EXPECT_EQ(pixelsOfColour(0) < 640 * 480 / 2, true) << "3001 lines make a dense fan";
}

}  // namespace
