#include "line.h"

static bool onScreen(int32_t x, int32_t y) {
    return x >= 0 && x < graphicsWidth && y >= 0 && y < graphicsHeight;
}

void startLine(LineWalk& walk, int x1, int y1, int x2, int y2) {
    walk.x = x1;
    walk.y = y1;
    walk.dx = x2 > x1 ? x2 - x1 : x1 - x2;
    walk.dy = y2 > y1 ? y2 - y1 : y1 - y2;
    walk.stepX = x2 >= x1 ? 1 : -1;
    walk.stepY = y2 >= y1 ? 1 : -1;
    walk.error = walk.dx - walk.dy;
    walk.left = (walk.dx > walk.dy ? walk.dx : walk.dy) + 1;
}

void stepLine(LineWalk& walk) {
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

// Both coordinates move monotonically, so the pixels on the screen form
// one unbroken run of the walk.
bool clipLine(LineWalk& walk) {
    while (walk.left > 0 && !onScreen(walk.x, walk.y)) stepLine(walk);
    if (walk.left == 0) return false;
    LineWalk probe = walk;
    int32_t visible = 0;
    while (probe.left > 0 && onScreen(probe.x, probe.y)) {
        ++visible;
        stepLine(probe);
    }
    walk.left = visible;
    return true;
}
