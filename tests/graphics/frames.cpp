#include "frames.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/memory/framebuffer.h"
#include "screens/screens.h"

Picture blankPicture(int width, int height) {
    return Picture{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, 0)};
}

Picture pictureOf(const FramePixels& frame) {
    Picture picture = blankPicture(graphicsWidth, graphicsHeight);
    std::memcpy(picture.pixels.data(), frame, sizeof(FramePixels));
    return picture;
}

const FramePixels& asFrame(const Picture& picture) {
    return *reinterpret_cast<const FramePixels*>(picture.pixels.data());
}

Picture scaledPicture(const FramePixels& frame, int cellWidth, int cellHeight) {
    int width = 80 * cellWidth, height = 25 * cellHeight;
    Picture picture = blankPicture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels[static_cast<size_t>(y) * width + x] =
                frame[(2 * y + 1) * 480 / (2 * height)][(2 * x + 1) * 640 / (2 * width)];
    return picture;
}

std::string firstDifference(const Picture& actual, const Picture& expected) {
    std::ostringstream out;
    if (actual.width != expected.width || actual.height != expected.height) {
        out << "size " << actual.width << " x " << actual.height << ", expected " << expected.width << " x "
            << expected.height;
        return out.str();
    }
    int differing = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i) {
        if (actual.pixels[i] == expected.pixels[i]) continue;
        if (differing++ == 0)
            out << "first at (" << i % actual.width << ", " << i / actual.width << "): " << int(actual.pixels[i])
                << ", expected " << int(expected.pixels[i]);
    }
    if (differing > 0) out << "; " << differing << " pixels differ";
    return out.str();
}

std::vector<SequenceLine> sequenceLines(int count) {
    std::vector<SequenceLine> lines;
    startScreensaverSequence();
    for (int i = 0; i < count; ++i) {
        int x = static_cast<int>((uint64_t{nextScreensaverRandom()} * 25) >> 19) + 1;
        int y = static_cast<int>((uint64_t{nextScreensaverRandom()} * 25) >> 19) + 1;
        int colour = static_cast<int>((uint64_t{nextScreensaverRandom()} * 15) >> 24) + 1;
        lines.push_back(SequenceLine{x, y, colour});
    }
    return lines;
}

// round(numerator / denominator) for non-negative values, halves rounded down.
static int roundedHalfDown(long numerator, long denominator) {
    long whole = numerator / denominator, rest = numerator % denominator;
    return static_cast<int>(2 * rest > denominator ? whole + 1 : whole);
}

void rasterise(Picture& picture, int x1, int y1, int x2, int y2, int colour) {
    int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    int stepX = x2 >= x1 ? 1 : -1, stepY = y2 >= y1 ? 1 : -1;
    int steps = std::max(dx, dy);
    for (int i = 0; i <= steps; ++i) {
        int x = x1 + stepX * (dx >= dy ? i : roundedHalfDown(long{i} * dx, dy));
        int y = y1 + stepY * (dx >= dy ? (dx == 0 ? 0 : roundedHalfDown(long{i} * dy, dx)) : i);
        if (x >= 0 && x < picture.width && y >= 0 && y < picture.height)
            picture.pixels[static_cast<size_t>(y) * picture.width + x] = static_cast<uint8_t>(colour);
    }
}

Picture rasterisedLines(const std::vector<SequenceLine>& lines) {
    Picture picture = blankPicture(graphicsWidth, graphicsHeight);
    for (const SequenceLine& line : lines) rasterise(picture, 350, 350, line.x, line.y, line.colour);
    return picture;
}

void ScreensaverFrames::SetUp() {
    Machine::SetUp();
    writeFolders("", "Games", "Work", "Tools");
    writeNumberedShortcuts("Games.dat", "");
}

void ScreensaverFrames::drawLines(int count) {
    scriptKey("\x1B");
    if (count > 1) scriptWait(count - 1);
    scriptKey("x");
    runProgram();
}

const Picture& ScreensaverFrames::frameAfter(int lines) {
    auto found = frames.find(lines);
    if (found != frames.end()) return found->second;
    virtualStart();
    drawLines(lines);
    return frames.emplace(lines, pictureOf(frameBuffer)).first->second;
}

FramePixels& unknownFrame() {
    static FramePixels unknown;
    std::memset(unknown, unknownPixel, sizeof unknown);
    return unknown;
}
