// The frame buffer after the screensaver's first lines, pixel for pixel
// against an independent rasterisation of the same lines.
#include <gtest/gtest.h>

#include "frames.h"
#include "platform/memory/framebuffer.h"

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

}  // namespace
