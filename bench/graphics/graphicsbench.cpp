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

#include <zlib.h>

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

enum { cellWidth = 10, cellHeight = 20, framesPerSecond = 20 };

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
    sixelChanges,
    kittyWhole,
    kittyChanges,
    halfCells,
    quadrantCells,
    sextantCells,
    brailleCells,
    presenterCount
};
const char* const presenterNames[] = {"sixel, whole frame", "sixel, changed pixels (the launcher's)",
                                      "kitty, whole frame as PNG", "kitty, edits of changed pixels (the launcher's)",
                                      "half blocks", "quadrants", "sextants", "braille"};
const BlockGlyphs glyphsOf[] = {halfBlocks, halfBlocks, halfBlocks,     halfBlocks,
                                halfBlocks, quadrantBlocks, sextantBlocks, brailleDots};
const bool isBlocks[] = {false, false, false, false, true, true, true, true};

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
    FramePixels shown;      // the frame before, which the terminal shows
    BlockScreen cells[presenterCount];  // what each block presenter chose last
    FramePixels blockShown[presenterCount];  // each block presenter's frame before, which it brings up itself
    BlockCounts blockCounts[presenterCount];  // and its counts of that frame
    BlockScreen shownCells[presenterCount];  // what the terminal shows, per block presenter
    Text out;
};

void forgetShown(Presenters& p) {
    std::memset(p.shown, 0xFF, sizeof p.shown);
    std::memset(p.blockShown, 0xFF, sizeof p.blockShown);
}

// One frame of a presenter against the frame before (p.shown): its bytes.
size_t presentOnce(Presenters& p, Presenter presenter) {
    clearText(p.out);
    switch (presenter) {
    case sixelWhole: {
        static FramePixels unknown;
        std::memset(unknown, 0xFF, sizeof unknown);
        encodeSixelChanges(frameBuffer, unknown, p.scale, p.out);
        return p.out.length;
    }
    case sixelChanges: encodeSixelChanges(frameBuffer, p.shown, p.scale, p.out); return p.out.length;
    case kittyWhole: encodeKittyFrame(frameBuffer, p.kittyScale, 1, p.out); return p.out.length;
    case kittyChanges: encodeKittyChanges(frameBuffer, p.shown, p.kittyScale, 1, p.out); return p.out.length;
    default: {
        presentBlocks(frameBuffer, p.blockShown[presenter], glyphsOf[presenter], 16, screenRows,
                      p.blockCounts[presenter], p.cells[presenter]);
        size_t bytes = blockBytes(p.cells[presenter], p.shownCells[presenter]);
        std::memcpy(p.shownCells[presenter], p.cells[presenter], sizeof p.cells[presenter]);
        return bytes;
    }
    }
}

// The least a frame can be in each protocol, the keys and framing left out.
// Kitty: the change as one byte a pixel over the rectangle around it (0
// unchanged, else the colour + 1), deflated at the best level, in base64.
// Sixel: one sixel for each six-pixel column of a band that holds a changed
// pixel of a colour, a run of four or more as a repeat (no colour choices,
// band ends or header).
struct Least {
    size_t kitty, sixel;
};

size_t leastKitty(const ImageScale& scale, const FramePixels& shown) {
    int left = scale.width, right = -1, top = scale.height, bottom = -1;
    auto changed = [&](int x, int y) {
        return frameBuffer[scale.sourceY[y]][scale.sourceX[x]] != shown[scale.sourceY[y]][scale.sourceX[x]];
    };
    for (int y = 0; y < scale.height; ++y)
        for (int x = 0; x < scale.width; ++x)
            if (changed(x, y)) {
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = y;
            }
    if (right < 0) return 0;
    std::vector<uint8_t> map;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            map.push_back(changed(x, y) ? uint8_t(frameBuffer[scale.sourceY[y]][scale.sourceX[x]] + 1) : 0);
    uLongf size = compressBound(map.size());
    std::vector<Bytef> packed(size);
    compress2(packed.data(), &size, map.data(), map.size(), 9);
    return (size + 2) / 3 * 4;
}

size_t leastSixel(const ImageScale& scale, const FramePixels& shown) {
    size_t bytes = 0;
    std::vector<uint8_t> bits(static_cast<size_t>(scale.width));
    for (int top = 0; top < scale.height; top += 6)
        for (int colour = 0; colour < 16; ++colour) {
            std::fill(bits.begin(), bits.end(), 0);
            int last = -1;
            for (int j = 0; j < 6 && top + j < scale.height; ++j) {
                const uint8_t* now = frameBuffer[scale.sourceY[top + j]];
                const uint8_t* before = shown[scale.sourceY[top + j]];
                for (int x = 0; x < scale.width; ++x)
                    if (now[scale.sourceX[x]] == colour && before[scale.sourceX[x]] != colour) {
                        bits[x] |= uint8_t(1 << j);
                        last = std::max(last, x);
                    }
            }
            for (int x = 0; x <= last;) {
                int run = 1;
                while (x + run <= last && bits[x + run] == bits[x]) ++run;
                bytes += run > 3 ? 2 + std::to_string(run).size() : size_t(run);
                x += run;
            }
        }
    return bytes;
}

struct Measure {
    double seconds;  // per frame
    size_t bytes;
};

// What a block presenter starts a frame from, put back before each run.
struct BlockStart {
    BlockScreen cells, shownCells;
    FramePixels shown;
    BlockCounts counts;
};

void saveBlockStart(const Presenters& p, Presenter presenter, BlockStart& start) {
    std::memcpy(start.cells, p.cells[presenter], sizeof start.cells);
    std::memcpy(start.shownCells, p.shownCells[presenter], sizeof start.shownCells);
    std::memcpy(start.shown, p.blockShown[presenter], sizeof start.shown);
    std::memcpy(&start.counts, &p.blockCounts[presenter], sizeof start.counts);
}

void restoreBlockStart(Presenters& p, Presenter presenter, const BlockStart& start) {
    std::memcpy(p.cells[presenter], start.cells, sizeof start.cells);
    std::memcpy(p.shownCells[presenter], start.shownCells, sizeof start.shownCells);
    std::memcpy(p.blockShown[presenter], start.shown, sizeof start.shown);
    std::memcpy(&p.blockCounts[presenter], &start.counts, sizeof start.counts);
}

// Encoding alone, repeated for a fifth of a second, each run from the same
// start (put back untimed); the bytes of the first.
Measure timedPresent(Presenters& p, Presenter presenter) {
    auto start = std::make_unique<BlockStart>();
    if (isBlocks[presenter]) saveBlockStart(p, presenter, *start);
    size_t bytes = 0;
    int runs = 0;
    double spent = 0, began = secondsNow();
    for (; runs < 3 || secondsNow() - began < 0.2; ++runs) {
        if (isBlocks[presenter]) restoreBlockStart(p, presenter, *start);
        double before = secondsNow();
        size_t sent = presentOnce(p, presenter);
        spent += secondsNow() - before;
        if (runs == 0) bytes = sent;
    }
    if (isBlocks[presenter]) restoreBlockStart(p, presenter, *start);
    return Measure{spent / runs, bytes};
}

void printRow(const char* name, const std::vector<Measure>& measures) {
    std::printf("| %s |", name);
    for (const Measure& m : measures)
        std::printf(" %.0f fps, %zu bytes |", 1.0 / m.seconds, m.bytes);
    std::printf("\n");
}

void blank(Presenters& p) {
    forgetShown(p);
    for (int presenter = 0; presenter < presenterCount; ++presenter)
        for (int row = 0; row < screenRows; ++row)
            for (int column = 0; column < screenColumns; ++column)
                p.cells[presenter][row][column] = p.shownCells[presenter][row][column] = BlockCell{0x20, 0, 0, 0};
}

// The frame after 1, 100, 1000 and 10000 lines, each against the one before.
void framesAfterLines(Presenters& p) {
    const int checkpoints[] = {1, 100, 1000, 10000};
    std::vector<std::vector<Measure>> table(presenterCount);
    startDrawing();
    blank(p);
    int drawn = 0;
    for (int lines : checkpoints) {
        for (; drawn < lines; ++drawn) drawNextScreensaverLine();
        for (int presenter = 0; presenter < presenterCount; ++presenter) {
            table[presenter].push_back(timedPresent(p, Presenter(presenter)));
            if (isBlocks[presenter]) presentOnce(p, Presenter(presenter));
        }
        std::memcpy(p.shown, frameBuffer, sizeof p.shown);
    }
    std::printf("Frames of %d x %d cells of %d x %d pixels (a sixel image of %d x %d; kitty's is the\n",
                screenColumns, screenRows, cellWidth, cellHeight, p.scale.width, p.scale.height);
    std::printf("frame's own 640 x 480, which the terminal stretches over the cells). fps is what the encoder\n");
    std::printf("alone can make; bytes are one frame's output. The changes and the block cells are sent\n");
    std::printf("against the frame before (the one after the previous column's lines; none at first);\n");
    std::printf("block bytes are estimated as a plain diff writer sends them (cursor moves, 16-colour\n");
    std::printf("SGR, UTF-8 glyphs).\n\n");
    std::printf("| presenter | after 1 line | after 100 lines | after 1000 lines | after 10000 lines |\n");
    std::printf("|---|---|---|---|---|\n");
    for (int presenter = 0; presenter < presenterCount; ++presenter)
        printRow(presenterNames[presenter], table[presenter]);
}

// A frame every 1/20 s of lines at the given rate: what each presenter
// sends per frame once the fan has filled, and its first frame; for the
// launcher's sixel and kitty frames, the least those frames can be too.
void pacedFrames(Presenters& p, double linesASecond, const char* rateName) {
    int linesPerFrame = static_cast<int>(linesASecond / framesPerSecond);
    std::printf("\nPaced %s: %d lines (1/%d s at %.0f lines a second) between frames, each\n", rateName,
                linesPerFrame, framesPerSecond, linesASecond);
    std::printf("presenter sending what changed since its previous frame; mean of frames 31-90. The least\n");
    std::printf("a frame can be: kitty, the change as one byte a pixel over its rectangle (0 unchanged, else\n");
    std::printf("the colour + 1) deflated at the best level, in base64; sixel, one sixel for each six-pixel\n");
    std::printf("column of a band with a changed pixel of a colour, runs as repeats; neither with keys,\n");
    std::printf("colour choices or framing. Goal: at most 2 x the least.\n\n");
    std::printf("| presenter | first frame, bytes | later frames, bytes | least, bytes | x the least | encoding ms a frame |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (int presenter : {sixelChanges, kittyChanges, halfCells, quadrantCells, sextantCells, brailleCells}) {
        startDrawing();
        blank(p);
        size_t first = 0, later = 0, least = 0;
        double seconds = 0;
        for (int frame = 1; frame <= 90; ++frame) {
            for (int i = 0; i < linesPerFrame; ++i) drawNextScreensaverLine();
            double start = secondsNow();
            size_t bytes = presentOnce(p, Presenter(presenter));
            double spent = secondsNow() - start;
            if (frame == 1) first = bytes;
            if (frame > 30) {
                later += bytes;
                seconds += spent;
                if (presenter == sixelChanges) least += leastSixel(p.scale, p.shown);
                if (presenter == kittyChanges) least += leastKitty(p.kittyScale, p.shown);
            }
            std::memcpy(p.shown, frameBuffer, sizeof p.shown);
        }
        if (least > 0) {
            std::printf("| %s | %zu | %zu | %zu | %.2f | %.2f |\n", presenterNames[presenter], first, later / 60,
                        least / 60, double(later) / double(least), seconds / 60 * 1000);
        } else {
            std::printf("| %s | %zu | %zu | | | %.2f |\n", presenterNames[presenter], first, later / 60,
                        seconds / 60 * 1000);
        }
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
