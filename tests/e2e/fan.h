// The screensaver's lines replayed on the test's side, from program start:
// the random sequence and a rasterisation of the test's own, a line at a
// time, with the pixels each line changed.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <vector>

enum { fanWidth = 640, fanHeight = 480 };

struct FanPixel {
    int x, y;
    uint8_t before, after;
};

struct Fan {
    uint32_t random;
    long lines;                   // drawn so far
    std::vector<uint8_t> pixels;  // colour numbers, row by row
};

void startFan(Fan& fan);
// The next line of the sequence; 'changed' gets the pixels whose colour it changed.
void drawFanLine(Fan& fan, std::vector<FanPixel>& changed);
inline uint8_t fanPixel(const Fan& fan, int x, int y) { return fan.pixels[static_cast<size_t>(y) * fanWidth + x]; }
