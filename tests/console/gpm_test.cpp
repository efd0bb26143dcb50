// gpm's event records as the launcher's mouse reports: gpm numbers the
// buttons right 1, middle 2, left 4, the driver left 1, right 2, middle 4.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/posix/gpm.h"

namespace {

enum { move = 1, drag = 2, down = 4, up = 8, single = 16, doubleClick = 32 };

struct EventCase {
    const char* what;
    unsigned char buttons;
    int type;
    short x, y;
    bool used;
    MouseAction action;
    int button;
};

TEST(GpmEvents, BecomeTheDriversReports) {
    const EventCase cases[] = {
        {"a move", 0, move, 41, 13, true, mouseMotion, 0},
        {"a left press", 4, down | single, 27, 8, true, mousePress, 1},
        {"a left release", 4, up | single, 27, 8, true, mouseRelease, 1},
        {"a right press", 1, down | single, 80, 25, true, mousePress, 2},
        {"a middle press while left is down", 6, down | doubleClick, 2, 2, true, mousePress, 5},
        {"a drag with the left button", 4, drag, 3, 4, true, mouseMotion, 0},
        {"a press beyond the edge", 4, down | single, 81, 0, true, mousePress, 1},
        {"no event kind", 0, 0, 1, 1, false, mouseMotion, 0},
    };
    for (const EventCase& c : cases) {
        unsigned char record[gpmEventSize] = {};
        record[0] = c.buttons;
        record[2] = 1;  // the console
        std::memcpy(record + 8, &c.x, sizeof c.x);  // as gpm writes them: in the machine's byte order
        std::memcpy(record + 10, &c.y, sizeof c.y);
        std::memcpy(record + 12, &c.type, sizeof c.type);
        MouseReport report{mouseWheel, -1, -1, -1};
        ASSERT_EQ(gpmEventReport(record, report), c.used) << c.what;
        if (!c.used) continue;
        EXPECT_EQ(report.action, c.action) << c.what;
        EXPECT_EQ(report.button, c.button) << c.what;
        EXPECT_EQ(report.column, c.x) << c.what;
        EXPECT_EQ(report.row, c.y) << c.what;
    }
}

TEST(GpmEvents, NoConsoleNoConnection) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    EXPECT_EQ(virtualConsoleOf(pipeEnds[0]), 0);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    EXPECT_EQ(gpmDescriptor(), -1);
    MouseReport reports[4];
    EXPECT_EQ(readGpmReports(reports, 4), 0u);
}

}  // namespace
