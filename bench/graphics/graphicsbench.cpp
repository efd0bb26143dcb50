// What graphics mode costs on a terminal: lines per second into the frame
// buffer, and per presenter the frames per second its encoder can make and
// the bytes each frame sends, on the screensaver's own sequence of lines.
// Prints Markdown tables.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/memory/codepage.h"
#include "platform/memory/framebuffer.h"
#include "platform/platform.h"
#include "platform/posix/graphics/blocks.h"
#include "platform/posix/graphics/kitty.h"
#include "platform/posix/graphics/sixel.h"
#include "ptybench.h"
#include "screens/screens.h"
#include "virtual/virtualplatform.h"

namespace {

enum { cellWidth = 10, cellHeight = 20, framesPerSecond = 30 };

double secondsNow() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

void startDrawing() {
    setScreenMode(textMode);
    setScreenMode(graphicsMode);
    startScreensaverSequence();
}

double linesPerSecond() {
    startDrawing();
    int lines = 0;
    double start = secondsNow(), now = start;
    for (; now - start < 1.0; now = secondsNow())
        for (int i = 0; i < 1000; ++i, ++lines) drawNextScreensaverLine();
    return lines / (now - start);
}

enum Presenter {
    sixelWhole,
    sixelChanged,
    sixelFromTop,
    kittyWhole,
    halfCells,
    quadrantCells,
    sextantCells,
    brailleCells,
    presenterCount
};
const char* const presenterNames[] = {"sixel, whole frame", "sixel, changed rows",
                                      "sixel, top to last change (the launcher's)", "kitty, 640 x 480 stretched",
                                      "half blocks", "quadrants", "sextants", "braille"};
const BlockGlyphs glyphsOf[] = {halfBlocks, halfBlocks, halfBlocks,     halfBlocks,
                                halfBlocks, quadrantBlocks, sextantBlocks, brailleDots};

// Block cells as a plain diff writer would send them: a cursor move where a
// run of changed cells breaks, a 16-colour SGR where the colours change,
// and the glyph in UTF-8.
size_t blockBytes(const BlockScreen& now, const BlockScreen& before) {
    size_t bytes = 0;
    int nextRow = -1, nextColumn = -1, fg = -1, bg = -1;
    char utf8[4];
    for (int row = 0; row < screenRows; ++row)
        for (int column = 0; column < screenColumns; ++column) {
            const BlockCell& cell = now[row][column];
            const BlockCell& old = before[row][column];
            if (cell.codePoint == old.codePoint && cell.foreground == old.foreground &&
                cell.background == old.background)
                continue;
            if (row != nextRow || column != nextColumn) bytes += 8;
            if (cell.foreground != fg || cell.background != bg) bytes += 10;
            bytes += encodeUtf8(cell.codePoint, utf8);
            fg = cell.foreground;
            bg = cell.background;
            nextRow = row;
            nextColumn = column + 1;
        }
    return bytes;
}

struct Presenters {
    ImageScale scale;
    ImageScale kittyScale;  // the frame's own pixels, stretched by the terminal
    BlockScreen shown[presenterCount];  // what the terminal shows, per block presenter
    Text out;
};

// The other way to send only what changed: one image for each run of cell
// rows that show a changed frame row.
void encodeChangedRuns(const ImageScale& scale, const uint32_t* rows, Text& out) {
    for (int row = 0; row < screenRows; ++row) {
        if (!cellRowChanged(scale, rows, row)) continue;
        int first = row;
        while (row + 1 < screenRows && cellRowChanged(scale, rows, row + 1)) ++row;
        appendSixelImage(frameBuffer, scale, first, row - first + 1, out);
    }
}

// One frame of a presenter: its bytes; 'rows' are the frame rows changed since its last frame.
size_t presentOnce(Presenters& p, Presenter presenter, const uint32_t* rows) {
    clearText(p.out);
    switch (presenter) {
    case sixelWhole: appendSixelImage(frameBuffer, p.scale, 0, screenRows, p.out); return p.out.length;
    case sixelChanged: encodeChangedRuns(p.scale, rows, p.out); return p.out.length;
    case sixelFromTop: encodeSixelDownToChanges(frameBuffer, p.scale, rows, p.out); return p.out.length;
    case kittyWhole: encodeKittyFrame(frameBuffer, p.kittyScale, 1, p.out); return p.out.length;
    default: {
        static BlockScreen cells;
        presentBlocks(frameBuffer, glyphsOf[presenter], 16, cells);
        size_t bytes = blockBytes(cells, p.shown[presenter]);
        std::memcpy(p.shown[presenter], cells, sizeof cells);
        return bytes;
    }
    }
}

struct Measure {
    double seconds;  // per frame
    size_t bytes;
};

// Encoding alone, repeated for a fifth of a second; the bytes of the first.
Measure timedPresent(Presenters& p, Presenter presenter, const uint32_t* rows) {
    BlockScreen saved;
    if (presenter >= halfCells) std::memcpy(saved, p.shown[presenter], sizeof saved);
    size_t bytes = 0;
    int runs = 0;
    double start = secondsNow(), now = start;
    for (; runs < 3 || now - start < 0.2; now = secondsNow(), ++runs) {
        if (presenter >= halfCells) std::memcpy(p.shown[presenter], saved, sizeof saved);
        size_t sent = presentOnce(p, presenter, rows);
        if (runs == 0) bytes = sent;
    }
    return Measure{(now - start) / runs, bytes};
}

void printRow(const char* name, const std::vector<Measure>& measures) {
    std::printf("| %s |", name);
    for (const Measure& m : measures)
        std::printf(" %.0f fps, %zu bytes |", 1.0 / m.seconds, m.bytes);
    std::printf("\n");
}

void blank(Presenters& p) {
    for (auto& screen : p.shown)
        for (auto& row : screen)
            for (BlockCell& cell : row) cell = BlockCell{0x20, 0, 0};
}

// The frame after 1, 100, 1000 and 10000 lines; changed rows since the one before.
void framesAfterLines(Presenters& p) {
    const int checkpoints[] = {1, 100, 1000, 10000};
    std::vector<std::vector<Measure>> table(presenterCount);
    startDrawing();
    blank(p);
    int drawn = 0;
    for (int lines : checkpoints) {
        for (; drawn < lines; ++drawn) drawNextScreensaverLine();
        uint32_t rows[sizeof frameRowsChanged / sizeof frameRowsChanged[0]];
        std::memcpy(rows, frameRowsChanged, sizeof rows);
        std::memset(frameRowsChanged, 0, sizeof frameRowsChanged);
        for (int presenter = 0; presenter < presenterCount; ++presenter) {
            table[presenter].push_back(timedPresent(p, Presenter(presenter), rows));
            presentOnce(p, Presenter(presenter), rows);
        }
    }
    std::printf("Frames of %d x %d cells of %d x %d pixels (a sixel image of %d x %d; kitty's is the\n",
                screenColumns, screenRows, cellWidth, cellHeight, p.scale.width, p.scale.height);
    std::printf("frame's own 640 x 480, which the terminal stretches over the cells). fps is what the encoder\n");
    std::printf("alone can make; bytes are one frame's output. Changed rows and the block cells are sent\n");
    std::printf("against the frame before (the one after the previous column's lines; blank at first);\n");
    std::printf("block bytes are estimated as a plain diff writer sends them (cursor moves, 16-colour\n");
    std::printf("SGR, UTF-8 glyphs).\n\n");
    std::printf("| presenter | after 1 line | after 100 lines | after 1000 lines | after 10000 lines |\n");
    std::printf("|---|---|---|---|---|\n");
    for (int presenter = 0; presenter < presenterCount; ++presenter)
        printRow(presenterNames[presenter], table[presenter]);
}

// A frame every 1/30 s of lines at the given rate: what each presenter
// sends per frame once the fan has filled, and its first frame.
void pacedFrames(Presenters& p, double linesASecond, const char* rateName) {
    int linesPerFrame = static_cast<int>(linesASecond / framesPerSecond);
    std::printf("\nPaced %s: %d lines (1/%d s at %.0f lines a second) between frames, each\n", rateName,
                linesPerFrame, framesPerSecond, linesASecond);
    std::printf("presenter sending what changed since its previous frame; mean of frames 31-90.\n\n");
    std::printf("| presenter | first frame, bytes | later frames, bytes | encoding ms a frame |\n");
    std::printf("|---|---|---|---|\n");
    for (int presenter : {sixelChanged, sixelFromTop, kittyWhole, halfCells, quadrantCells, sextantCells, brailleCells}) {
        startDrawing();
        blank(p);
        size_t first = 0, later = 0;
        double seconds = 0;
        for (int frame = 1; frame <= 90; ++frame) {
            for (int i = 0; i < linesPerFrame; ++i) drawNextScreensaverLine();
            double start = secondsNow();
            size_t bytes = presentOnce(p, Presenter(presenter), frameRowsChanged);
            double spent = secondsNow() - start;
            std::memset(frameRowsChanged, 0, sizeof frameRowsChanged);
            if (frame == 1) first = bytes;
            if (frame > 30) {
                later += bytes;
                seconds += spent;
            }
        }
        std::printf("| %s | %zu | %zu | %.2f |\n", presenterNames[presenter], first, later / 60, seconds / 60 * 1000);
    }
}

}  // namespace

// With the launcher's path, the paced screensaver through a pseudo-terminal too.
int main(int argc, char** argv) {
    virtualStart();
    auto presenters = std::make_unique<Presenters>();
    setImageScale(presenters->scale, cellWidth, cellHeight);
    setFrameSizedImage(presenters->kittyScale);
    double rate = linesPerSecond();
    std::printf("Lines into the 640 x 480 frame buffer (drawLine, the screensaver's sequence from\n");
    std::printf("(350, 350)): %.0f lines a second.\n\n", rate);
    framesAfterLines(*presenters);
    pacedFrames(*presenters, 8000, "as in the terminal");
    pacedFrames(*presenters, rate, "at full speed");
    if (argc > 1) pacedThroughPseudoTerminal(argv[1]);
    return 0;
}
