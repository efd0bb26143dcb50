// Straight lines on the 640 x 480 screen: one rasterising rule for every
// target, so that the planar VGA writer and the frame buffer agree pixel
// for pixel.
#pragma once
#include <stdint.h>

enum { graphicsWidth = 640, graphicsHeight = 480 };

// Bresenham's walk from (x1, y1) to (x2, y2), end points included.
struct LineWalk {
    int32_t x, y;
    int32_t dx, dy;  // absolute extents
    int32_t stepX, stepY;
    int32_t error;
    int32_t left;  // pixels still to visit, the current one included
};

void startLine(LineWalk& walk, int x1, int y1, int x2, int y2);
// In the header: called once a pixel, it is most of a line's cost as a call.
inline void stepLine(LineWalk& walk) {
    int32_t twice = 2 * walk.error;
    if (twice > -walk.dy) {
        walk.error -= walk.dy;
        walk.x += walk.stepX;
    }
    if (twice < walk.dx) {
        walk.error += walk.dx;
        walk.y += walk.stepY;
    }
    --walk.left;
}
inline bool onGraphicsScreen(int32_t x, int32_t y) {
    return x >= 0 && x < graphicsWidth && y >= 0 && y < graphicsHeight;
}
// Skips to the first pixel on the screen; false when no pixel of the line is
// on it. Both coordinates move monotonically, so the pixels on the screen
// form one unbroken run of the walk from there.
bool enterScreen(LineWalk& walk);
// Skips to the first pixel on the screen and cuts the walk where it leaves
// the screen; false when no pixel of the line is on it.
bool clipLine(LineWalk& walk);
