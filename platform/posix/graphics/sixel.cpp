#include "sixel.h"

#include <string.h>

#include "decimal.h"
#include "palette.h"

namespace {

enum { sixelRows = 6, widestImage = screenColumns * maxCellWidth };

// The changed pixels of one band, per colour: bit j of bits[colour][x] is
// image row j. Only the rows of the colours used are ever set, and they are
// cleared again once sent.
struct Band {
    uint8_t bits[16][widestImage];
    int end[16];  // behind the last sixel set, per colour
    char runs[widestImage + 1];
    uint16_t coloursUsed;
    // The first image column that shows each frame column, and the one
    // behind the last: the image columns of frame column x are
    // columnStart[x] to columnStart[x + 1].
    int columnStart[graphicsWidth + 1];
};

Band band;

uint32_t percentOf(uint32_t rgb, int shift) { return ((rgb >> shift & 0xFF) * 100 + 127) / 255; }

// Terminals may give each image registers of its own, so every image
// defines the ones it uses, each where it is first used, and then selects
// it: some terminals (xterm among them) define a register without selecting it.
void selectColour(Text& out, int colour, bool (&defined)[16]) {
    if (!defined[colour]) {
        defined[colour] = true;
        appendByte(out, '#');
        appendDecimal(out, static_cast<uint32_t>(colour));
        appendZeroEnded(out, ";2;");
        appendDecimal(out, percentOf(vgaRgb[colour], 16));
        appendByte(out, ';');
        appendDecimal(out, percentOf(vgaRgb[colour], 8));
        appendByte(out, ';');
        appendDecimal(out, percentOf(vgaRgb[colour], 0));
    }
    appendByte(out, '#');
    appendDecimal(out, static_cast<uint32_t>(colour));
}

// Empty sixels, most of a band's row for one colour, are passed eight at a time.
int sameRun(const uint8_t* bits, int x, int end) {
    int run = 1;
    if (bits[x] == 0)
        for (uint64_t eight = 0; x + run + 8 <= end && (memcpy(&eight, bits + x + run, 8), eight == 0);) run += 8;
    while (x + run < end && bits[x + run] == bits[x]) ++run;
    return run;
}

// A run of four or more is shorter as a repeat; the empty tail is left out.
// Never longer than the pixels, so it is made in place and appended once.
void appendRuns(Text& out, const uint8_t* bits, int end, char* runs) {
    char* at = runs;
    for (int x = 0; x < end;) {
        int run = sameRun(bits, x, end);
        char sixel = static_cast<char>('?' + bits[x]);
        if (run > 3) {
            *at++ = '!';
            char digits[12];
            int count = 0;
            for (int left = run; left > 0; left /= 10) digits[count++] = static_cast<char>('0' + left % 10);
            while (count > 0) *at++ = digits[--count];
            *at++ = sixel;
        } else {
            for (int i = 0; i < run; ++i) *at++ = sixel;
        }
        x += run;
    }
    appendBytes(out, runs, static_cast<size_t>(at - runs));
}

void findColumnStarts(const ImageScale& scale) {
    int x = 0;
    for (int column = 0; column <= graphicsWidth; ++column) {
        while (x < scale.width && scale.sourceX[x] < column) ++x;
        band.columnStart[column] = x;
    }
}

bool sameEight(const uint8_t* a, const uint8_t* b) {
    uint64_t left, right;
    memcpy(&left, a, 8);
    memcpy(&right, b, 8);
    return left == right;
}

// Frame rows, and eight-pixel chunks of them, that equal the shown ones
// are passed over whole; a changed frame pixel sets the image columns that
// show it.
void fillBand(const FramePixels& frame, const FramePixels& shown, const ImageScale& scale, int top, int rows) {
    for (int j = 0; j < rows; ++j) {
        int sourceY = scale.sourceY[top + j];
        const uint8_t* now = frame[sourceY];
        const uint8_t* before = shown[sourceY];
        if (memcmp(now, before, graphicsWidth) == 0) continue;
        uint8_t bit = static_cast<uint8_t>(1 << j);
        for (int chunk = 0; chunk < graphicsWidth; chunk += 8) {
            if (sameEight(now + chunk, before + chunk)) continue;
            for (int column = chunk; column < chunk + 8; ++column) {
                uint8_t colour = now[column];
                int from = band.columnStart[column], to = band.columnStart[column + 1];
                if (colour == before[column] || from == to) continue;
                for (int x = from; x < to; ++x) band.bits[colour][x] |= bit;
                if (band.end[colour] < to) band.end[colour] = to;
                band.coloursUsed = static_cast<uint16_t>(band.coloursUsed | 1 << colour);
            }
        }
    }
}

// Each colour in turn over the same band, back to its left edge between them.
void appendBand(Text& out, bool (&defined)[16]) {
    bool first = true;
    for (int colour = 0; colour < 16; ++colour) {
        if ((band.coloursUsed >> colour & 1) == 0) continue;
        if (!first) appendByte(out, '$');
        first = false;
        selectColour(out, colour, defined);
        appendRuns(out, band.bits[colour], band.end[colour], band.runs);
        memset(band.bits[colour], 0, static_cast<size_t>(band.end[colour]));
        band.end[colour] = 0;
    }
    band.coloursUsed = 0;
}

int bandRows(const ImageScale& scale, int top) { return scale.height - top < sixelRows ? scale.height - top : sixelRows; }

bool bandChanged(const FramePixels& frame, const FramePixels& shown, const ImageScale& scale, int top) {
    for (int j = 0; j < bandRows(scale, top); ++j) {
        int sourceY = scale.sourceY[top + j];
        if (memcmp(frame[sourceY], shown[sourceY], graphicsWidth) == 0) continue;
        for (int column = 0; column < graphicsWidth; ++column)
            if (frame[sourceY][column] != shown[sourceY][column] && band.columnStart[column] < band.columnStart[column + 1])
                return true;
    }
    return false;
}

}  // namespace

void encodeSixelChanges(const FramePixels& frame, const FramePixels& shown, const ImageScale& scale, Text& out) {
    findColumnStarts(scale);
    int first = 0, last = (scale.height - 1) / sixelRows * sixelRows;
    while (first <= last && !bandChanged(frame, shown, scale, first)) first += sixelRows;
    if (first > last) return;
    while (!bandChanged(frame, shown, scale, last)) last -= sixelRows;
    int bottom = last + bandRows(scale, last);
    appendZeroEnded(out, "\x1b[1;1H\x1bP0;1;0q\"1;1;");
    appendDecimal(out, static_cast<uint32_t>(scale.width));
    appendByte(out, ';');
    appendDecimal(out, static_cast<uint32_t>(bottom));
    for (int top = 0; top < first; top += sixelRows) appendByte(out, '-');
    bool defined[16] = {};
    for (int top = first; top <= last; top += sixelRows) {
        if (top > first) appendByte(out, '-');
        fillBand(frame, shown, scale, top, bandRows(scale, top));
        appendBand(out, defined);
    }
    appendZeroEnded(out, "\x1b\\");
}
