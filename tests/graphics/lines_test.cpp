// The frame buffer after the screensaver's first lines, pixel for pixel
// against an independent rasterisation of the same lines.
#include <gtest/gtest.h>

#include <cstring>

#include "frames.h"
#include "platform/memory/framebuffer.h"
#include "platform/platform.h"
#include "virtual/virtualplatform.h"

namespace {

class ScreensaverLines : public ScreensaverFrames {};

TEST_F(ScreensaverLines, TheSequenceStartsWithTheKnownEndPoints) {
    std::vector<SequenceLine> lines = sequenceLines(3);
    const SequenceLine known[3] = {{565, 427, 9}, {232, 242, 12}, {12, 609, 13}};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lines[i].x == known[i].x && lines[i].y == known[i].y && lines[i].colour == known[i].colour)
            << "line " << i + 1 << ": (" << lines[i].x << ", " << lines[i].y << ") colour " << lines[i].colour;
}

TEST_F(ScreensaverLines, TheFrameHoldsExactlyTheRasterisedLines) {
    for (int count : {1, 2, 3, 1000, 20000}) {
        virtualStart();
        drawLines(count);
        Picture expected = rasterisedLines(sequenceLines(count));
        EXPECT_EQ(firstDifference(pictureOf(frameBuffer), expected), "") << count << " lines";
        int edgePixels = 0;
        for (int x = 0; x < graphicsWidth; ++x) edgePixels += frameBuffer[0][x] != 0;
        for (int y = 0; y < graphicsHeight; ++y) edgePixels += frameBuffer[y][0] != 0;
        EXPECT_EQ(edgePixels, 0) << "row 0 and column 0 after " << count << " lines";
    }
}

// Lines from anywhere to anywhere, the screensaver's only from (350, 350):
// every direction, steep and flat, off each edge and corner, along the
// edges, single pixels, and ends far away; each row drawn into is marked
// for the presenters.
TEST_F(ScreensaverLines, AnyLineHoldsExactlyItsRasterisedPixels) {
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case cases[] = {
        {350, 350, 351, 350},   {350, 350, 350, 350},  {0, 0, 639, 479},      {639, 479, 0, 0},
        {639, 0, 0, 479},       {0, 479, 639, 0},      {0, 0, 639, 0},        {0, 479, 639, 479},
        {0, 0, 0, 479},         {639, 0, 639, 479},    {320, 240, 2000, 260}, {320, 240, -2000, 230},
        {320, 240, 330, 3000},  {320, 240, 300, -3000}, {320, 240, 900, 900}, {320, 240, -500, -400},
        {5, 5, -10, 300},       {634, 475, 700, 470},  {100, 100, 101, 900},  {100, 100, 900, 101},
        {-50, 240, 700, 250},   {320, -100, 330, 600}, {-10, -10, -1, -1},    {700, 500, 900, 900},
        {639, 479, 640, 480},   {0, 0, -1, -1},        {320, 240, 320 + 1000000, 241},
    };
    virtualStart();
    setScreenMode(graphicsMode);
    for (const Case& c : cases) {
        clearFrameBuffer();
        std::memset(frameRowsChanged, 0, sizeof frameRowsChanged);
        setColour(9);
        drawLine(c.x1, c.y1, c.x2, c.y2);
        Picture expected = blankPicture(graphicsWidth, graphicsHeight);
        rasterise(expected, c.x1, c.y1, c.x2, c.y2, 9);
        EXPECT_EQ(firstDifference(pictureOf(frameBuffer), expected), "")
            << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")";
        for (int y = 0; y < graphicsHeight; ++y) {
            bool drawn = std::memchr(frameBuffer[y], 9, graphicsWidth) != nullptr;
            bool marked = frameRowsChanged[y / 32] >> (y % 32) & 1;
            EXPECT_TRUE(marked || !drawn) << "row " << y << " unmarked: (" << c.x1 << ", " << c.y1 << ") to ("
                                          << c.x2 << ", " << c.y2 << ")";
        }
    }
    setScreenMode(textMode);
}

}  // namespace
