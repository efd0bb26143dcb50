// Frames for the presenters' tests: the real screensaver run on the virtual
// platform, an independent rasterisation of its lines, and the frame scaled
// to a cell size by the documented mapping.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/posix/graphics/scaling.h"
#include "unit/machine.h"

struct Picture {
    int width, height;
    std::vector<uint8_t> pixels;  // colour numbers, row by row
};

Picture blankPicture(int width, int height);
Picture pictureOf(const FramePixels& frame);
// Image pixel (x, y) shows frame pixel ((2x+1)*640/(2*width), (2y+1)*480/(2*height)).
Picture scaledPicture(const FramePixels& frame, int cellWidth, int cellHeight);
// The first difference, for a failure message; "" when equal.
std::string firstDifference(const Picture& actual, const Picture& expected);

struct SequenceLine {
    int x, y, colour;
};
// The end points and colours from program start, from the random state.
std::vector<SequenceLine> sequenceLines(int count);
// The lines from (350, 350) in order, each pixel the nearest to the true line
// on the shorter axis at every step of the longer one (a tie goes to the pixel
// nearer the start), only the part on the screen kept.
Picture rasterisedLines(const std::vector<SequenceLine>& lines);
// One line by the same rule, from and to anywhere.
void rasterise(Picture& picture, int x1, int y1, int x2, int y2, int colour);

// A fresh program run per test, with its settings files in place.
class ScreensaverFrames : public Machine {
protected:
    void SetUp() override;
    // Starts the program, presses Escape and ends the screensaver with a key
    // after this many lines; frameBuffer then holds them.
    void drawLines(int count);
    // The frame after this many lines, drawn once per test.
    const Picture& frameAfter(int lines);
    std::map<int, Picture> frames;
};

// A frame the terminal is not known to show: 255 is no colour. Made afresh
// at each call, so a presenter may bring it up to a frame.
FramePixels& unknownFrame();

// A 640 x 480 picture as the presenters take a frame.
const FramePixels& asFrame(const Picture& picture);
