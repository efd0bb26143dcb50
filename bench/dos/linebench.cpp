// LINEBNCH file: draws the screensaver's fan of lines in mode 12h for three
// seconds of BIOS timer ticks each way, through the planar rasteriser that
// the launcher uses and through the BIOS pixel call (INT 10h AH=0Ch) on the
// same walk, and writes lines and pixels per second of both to the file.
#include "../../platform/common/line.h"
#include "../../platform/dos/dosexit.h"
#include "../../platform/dos/interrupt.h"
#include "../../platform/dos/segments.h"
#include "../../platform/platform.h"
#include "../../shell/shell.h"

enum : uint32_t { windowTicks = 55 };  // about three seconds at 18.2 ticks a second

void runtimeError() {
    writeDosString("LINEBNCH: run-time error\r\n$");
    exitToDos(1);
}

static uint32_t ticks() {
    loadFs(biosDataSegment);
    return farWord(0x6C) | static_cast<uint32_t>(farWord(0x6E)) << 16;
}

static uint32_t randomState = 0x50000;

struct Line {
    int x, y, colour;
};

static Line nextLine() {
    Line line;
    randomState = (randomState * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    line.x = static_cast<int>((randomState * 25u) >> 19) + 1;
    randomState = (randomState * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    line.y = static_cast<int>((randomState * 25u) >> 19) + 1;
    randomState = (randomState * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    line.colour = static_cast<int>((randomState * 15u) >> 24) + 1;
    return line;
}

static uint32_t pixelsOf(const Line& line) {
    LineWalk walk;
    startLine(walk, 350, 350, line.x, line.y);
    return clipLine(walk) ? static_cast<uint32_t>(walk.left) : 0;
}

static void biosLine(const Line& line) {
    LineWalk walk;
    startLine(walk, 350, 350, line.x, line.y);
    if (!clipLine(walk)) return;
    for (; walk.left > 0; stepLine(walk)) {
        Registers r = registersFor(static_cast<uint16_t>(0x0C00 | line.colour));
        r.cx = static_cast<uint16_t>(walk.x);
        r.dx = static_cast<uint16_t>(walk.y);
        callInterrupt(0x10, r);
    }
}

struct Measure {
    uint32_t lines, pixels, ticks;
};

static Measure measure(bool planar) {
    randomState = 0x50000;
    setScreenMode(textMode);
    setScreenMode(graphicsMode);
    Measure m = {0, 0, 0};
    uint32_t start = ticks();
    while (ticks() == start) {
    }
    start = ticks();
    while (ticks() - start < windowTicks) {
        Line line = nextLine();
        if (planar) {
            setColour(line.colour);
            drawLine(350, 350, line.x, line.y);
        } else {
            biosLine(line);
        }
        ++m.lines;
    }
    m.ticks = ticks() - start;
    // Counted afterwards, outside the timed window.
    randomState = 0x50000;
    for (uint32_t i = 0; i < m.lines; ++i) m.pixels += pixelsOf(nextLine());
    return m;
}

static char report[256];
static size_t used = 0;

static void put(const char* text) {
    while (*text != 0 && used < sizeof report) report[used++] = *text++;
}

static void putNumber(uint32_t value) {
    char digits[12];
    int count = 0;
    do digits[count++] = static_cast<char>('0' + value % 10);
    while ((value /= 10) != 0);
    while (count > 0 && used < sizeof report) report[used++] = digits[--count];
}

// 18.2 ticks a second: a count over some ticks, per second.
static uint32_t perSecond(uint32_t count, uint32_t elapsed) { return count * 91 / (elapsed * 5); }

static void putMeasure(const char* name, const Measure& m) {
    put(name);
    putNumber(perSecond(m.lines, m.ticks));
    put(" lines/s, ");
    putNumber(perSecond(m.pixels, m.ticks));
    put(" pixels/s (");
    putNumber(m.lines);
    put(" lines in ");
    putNumber(m.ticks);
    put(" ticks)\r\n");
}

static void writeReport(const char* name) {
    Registers r = registersFor(0x3C00);
    r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name));
    r = callInterrupt(0x21, r);
    if (carrySet(r)) runtimeError();
    uint16_t handle = r.ax;
    r = registersFor(0x4000);
    r.bx = handle;
    r.cx = static_cast<uint16_t>(used);
    r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(report));
    callInterrupt(0x21, r);
    r = registersFor(0x3E00);
    r.bx = handle;
    callInterrupt(0x21, r);
}

void startUp() {
    Measure planar = measure(true);
    Measure bios = measure(false);
    setScreenMode(textMode);
    putMeasure("planar rasteriser: ", planar);
    putMeasure("BIOS pixel call:   ", bios);
    // Both windows are the same number of ticks, give or take one.
    uint32_t tenths = bios.lines == 0 ? 0 : planar.lines * 10 * bios.ticks / (bios.lines * planar.ticks);
    put("planar / BIOS:     ");
    putNumber(tenths / 10);
    put(".");
    putNumber(tenths % 10);
    put(" times the lines\r\n");
    writeReport("BENCH.OUT");
    exitToDos(0);
}
