#include "line.h"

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

bool enterScreen(LineWalk& walk) {
    while (walk.left > 0 && !onGraphicsScreen(walk.x, walk.y)) stepLine(walk);
    return walk.left > 0;
}

bool clipLine(LineWalk& walk) {
    if (!enterScreen(walk)) return false;
    LineWalk probe = walk;
    int32_t visible = 0;
    while (probe.left > 0 && onGraphicsScreen(probe.x, probe.y)) {
        ++visible;
        stepLine(probe);
    }
    walk.left = visible;
    return true;
}
