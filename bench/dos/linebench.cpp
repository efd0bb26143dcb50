// LINEBNCH: the screensaver's fan of lines in mode 12h, for three seconds
// of BIOS timer ticks each, four ways: the screensaver's own loop as the
// launcher runs it (random draws, colour, line, key poll; a timer handler
// types the key that ends it), the limit beside it (the same loop in plain
// write-mode-3 assembly with the same key poll, ended the same way), the
// planar rasteriser alone, and a minimal loop around the BIOS pixel call on
// the same walk. Lines and pixels a second of each go into BENCH.OUT.
#include "../../platform/common/line.h"
#include "../../platform/dos/interrupt.h"
#include "../../platform/dos/runtime.h"
#include "../../platform/dos/segments.h"
#include "../../platform/platform.h"
#include "../../screens/screens.h"
#include "../../shell/shell.h"

enum : uint32_t { windowTicks = 55 };  // about three seconds at 18.2 ticks a second

void runtimeError(const char*) {
    writeDosString("LINEBNCH: run-time error\r\n$");
    exitToDos(1);
}

static uint32_t ticks() {
    loadFs(biosDataSegment);
    return farWord(0x6C) | static_cast<uint32_t>(farWord(0x6E)) << 16;
}

static uint32_t nextTickStart() {
    uint32_t start = ticks();
    while (ticks() == start) {
    }
    return ticks();
}

static uint32_t pixelsOf(const ScreensaverLine& line) {
    LineWalk walk;
    startLine(walk, 350, 350, line.x, line.y);
    return clipLine(walk) ? static_cast<uint32_t>(walk.left) : 0;
}

struct BiosWalk {
    int16_t x, y, error, pixels, dx, dy, minusDy;
    uint8_t colour, unused;
    int16_t stepX, stepY;
};
extern "C" BiosWalk biosWalk;
BiosWalk biosWalk;
extern "C" void biosLine();

static void drawThroughBios(const ScreensaverLine& line) {
    BiosWalk& w = biosWalk;
    w.x = w.y = 350;
    w.dx = static_cast<int16_t>(line.x > 350 ? line.x - 350 : 350 - line.x);
    w.dy = static_cast<int16_t>(line.y > 350 ? line.y - 350 : 350 - line.y);
    w.minusDy = static_cast<int16_t>(-w.dy);
    w.error = static_cast<int16_t>(w.dx - w.dy);
    w.pixels = static_cast<int16_t>((w.dx > w.dy ? w.dx : w.dy) + 1);
    w.stepX = line.x >= 350 ? 1 : -1;
    w.stepY = line.y >= 350 ? 1 : -1;
    w.colour = static_cast<uint8_t>(line.colour);
    biosLine();
}

struct Measure {
    uint32_t lines, pixels, ticks;
};

// Lines and pixels of the sequence from its start up to the given state.
static Measure countUpTo(uint32_t finalState) {
    startScreensaverSequence();
    Measure m = {0, 0, 0};
    while (screensaverState() != finalState) {
        m.pixels += pixelsOf(nextScreensaverLine());
        ++m.lines;
    }
    return m;
}

enum Way { planarRasteriser, biosPixelCall };

static Measure measure(Way way) {
    startScreensaverSequence();
    setScreenMode(textMode);
    setScreenMode(graphicsMode);
    uint32_t start = nextTickStart();
    while (ticks() - start < windowTicks) {
        ScreensaverLine line = nextScreensaverLine();
        if (way == planarRasteriser) {
            setColour(line.colour);
            drawLine(350, 350, line.x, line.y);
        } else {
            drawThroughBios(line);
        }
    }
    uint32_t elapsed = ticks() - start;
    Measure m = countUpTo(screensaverState());
    m.ticks = elapsed;
    return m;
}

// The timer's hook types an x once the window has passed.
extern "C" void typeKeyAtTick();
extern "C" uint16_t ticksToKey, previousTimer[2];
uint16_t ticksToKey = 0, previousTimer[2] = {0, 0};
asm(".pushsection .text.typeKeyAtTick, \"ax\"\n"
    "typeKeyAtTick:\n"
    "\tcmpw $0, %cs:ticksToKey\n"
    "\tje 1f\n"
    "\tdecw %cs:ticksToKey\n"
    "\tjnz 1f\n"
    "\tpushw %ax\n"
    "\tpushw %cx\n"
    "\tmovw $0x0500, %ax\n"
    "\tmovw $0x2d78, %cx\n"
    "\tint $0x16\n"
    "\tpopw %cx\n"
    "\tpopw %ax\n"
    "1:\tljmpw *%cs:previousTimer\n"
    ".popsection");

static void setTimerHook(uint16_t segment, uint16_t offset) {
    Registers r = registersFor(0x251C);
    r.ds = segment;
    r.dx = offset;
    callInterrupt(0x21, r);
}

// Hooks the timer so that a key comes once the window has passed, from the
// start of a tick; gives that tick.
static uint32_t startKeyTimer() {
    Registers r = callInterrupt(0x21, registersFor(0x351C));
    previousTimer[0] = r.bx;
    previousTimer[1] = r.es;
    setTimerHook(programSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&typeKeyAtTick)));
    uint32_t start = nextTickStart();
    ticksToKey = windowTicks;
    return start;
}

static void stopKeyTimer() { setTimerHook(previousTimer[1], previousTimer[0]); }

static Measure measureScreensaver() {
    startScreensaverSequence();
    setScreenMode(textMode);
    uint32_t start = startKeyTimer();
    runScreensaver();
    uint32_t elapsed = ticks() - start;
    stopKeyTimer();
    pollKey();
    Measure m = countUpTo(screensaverState());
    m.ticks = elapsed;
    return m;
}

struct PlainLoop {
    uint32_t state, lines;
    uint8_t pollFunction;
};
extern "C" PlainLoop plainLoop;
PlainLoop plainLoop;
extern "C" void plainLines();

// As the keyboard code asks: the enhanced functions where the BIOS has them.
static uint8_t keyPollFunction() {
    loadFs(biosDataSegment);
    return (farByte(0x96) & 0x10) ? 0x11 : 0x01;
}

// The limit: the whole loop in plain assembly, with the same key poll.
static Measure measurePlainLoop() {
    startScreensaverSequence();
    setScreenMode(textMode);
    setScreenMode(graphicsMode);
    plainLoop.state = screensaverState();
    plainLoop.lines = 0;
    plainLoop.pollFunction = keyPollFunction();
    uint32_t start = startKeyTimer();
    plainLines();
    uint32_t elapsed = ticks() - start;
    stopKeyTimer();
    pollKey();
    Measure m = countUpTo(plainLoop.state);
    m.ticks = elapsed;
    if (m.lines != plainLoop.lines) runtimeError("");
    return m;
}

static char report[768];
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
    r.dx = nearAddress(name);
    r = callInterrupt(0x21, r);
    if (carrySet(r)) runtimeError("");
    uint16_t handle = r.ax;
    r = registersFor(0x4000);
    r.bx = handle;
    r.cx = static_cast<uint16_t>(used);
    r.dx = nearAddress(report);
    callInterrupt(0x21, r);
    r = registersFor(0x3E00);
    r.bx = handle;
    callInterrupt(0x21, r);
}

void startProgram() { startUp(); }

void startUp() {
    Measure screensaver = measureScreensaver();
    Measure plain = measurePlainLoop();
    Measure planar = measure(planarRasteriser);
    Measure bios = measure(biosPixelCall);
    setScreenMode(textMode);
    putMeasure("screensaver loop:  ", screensaver);
    putMeasure("plain asm loop:    ", plain);
    putMeasure("planar rasteriser: ", planar);
    putMeasure("BIOS pixel call:   ", bios);
    uint32_t percent = plain.lines == 0 ? 0 : screensaver.lines * 100 * plain.ticks / (plain.lines * screensaver.ticks);
    put("loop / plain:      ");
    putNumber(percent);
    put(" % of the lines\r\n");
    uint32_t tenths = bios.lines == 0 ? 0 : planar.lines * 10 * bios.ticks / (bios.lines * planar.ticks);
    put("planar / BIOS:     ");
    putNumber(tenths / 10);
    put(".");
    putNumber(tenths % 10);
    put(" times the lines\r\n");
    writeReport("BENCH.OUT");
    exitToDos(0);
}
