#include "fan.h"

#include <stdlib.h>

#include <algorithm>

void startFan(Fan& fan) {
    fan.random = 0x50000;
    fan.lines = 0;
    fan.pixels.assign(static_cast<size_t>(fanWidth) * fanHeight, 0);
}

// A draw is the 24-bit state over 2^24; floor(draw x range) is state x range / 2^24.
static int nextDraw(Fan& fan, int range) {
    fan.random = static_cast<uint32_t>((uint64_t{fan.random} * 16598013 + 12820163) % (1u << 24));
    return static_cast<int>(uint64_t{fan.random} * static_cast<uint64_t>(range) >> 24);
}

// Nearest to the true line, halves rounded towards the start.
static int nearest(long numerator, long denominator) {
    long whole = numerator / denominator, rest = numerator % denominator;
    return static_cast<int>(2 * rest > denominator ? whole + 1 : whole);
}

void drawFanLine(Fan& fan, std::vector<FanPixel>& changed) {
    changed.clear();
    int x2 = nextDraw(fan, 800) + 1, y2 = nextDraw(fan, 800) + 1;
    uint8_t colour = static_cast<uint8_t>(nextDraw(fan, 15) + 1);
    const int x1 = 350, y1 = 350;
    int dx = abs(x2 - x1), dy = abs(y2 - y1), steps = std::max(dx, dy);
    for (int i = 0; i <= steps; ++i) {
        int x = x1 + (x2 >= x1 ? 1 : -1) * (dx >= dy ? i : nearest(long{i} * dx, dy));
        int y = y1 + (y2 >= y1 ? 1 : -1) * (dx >= dy ? (dx == 0 ? 0 : nearest(long{i} * dy, dx)) : i);
        if (x < 0 || x >= fanWidth || y < 0 || y >= fanHeight) continue;
        uint8_t& pixel = fan.pixels[static_cast<size_t>(y) * fanWidth + x];
        if (pixel != colour) changed.push_back(FanPixel{x, y, pixel, colour});
        pixel = colour;
    }
    ++fan.lines;
}
