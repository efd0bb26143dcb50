#include "sixel.h"

#include <vector>

#include "decimal.h"
#include "palette.h"

namespace {

enum { sixelRows = 6 };

// The sixels of one band, per colour: bit j of bits[colour][x] is image row j.
struct Band {
    std::vector<uint8_t> bits;  // 16 rows of 'width' bytes
    std::vector<char> runs;     // one row's sixels as text
    int width;
    uint16_t coloursUsed;
};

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

// A run of four or more is shorter as a repeat; the empty tail is left out.
// Never longer than the pixels, so it is made in place and appended once.
void appendRuns(Text& out, const uint8_t* bits, int width, char* runs) {
    int end = width;
    while (end > 0 && bits[end - 1] == 0) --end;
    char* at = runs;
    for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && bits[x + run] == bits[x]) ++run;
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

void fillBand(Band& band, const FramePixels& frame, const ImageScale& scale, int top, int rows) {
    band.bits.assign(16 * static_cast<size_t>(band.width), 0);
    band.runs.resize(static_cast<size_t>(band.width) + 1);
    band.coloursUsed = 0;
    uint8_t* bits = band.bits.data();
    for (int j = 0; j < rows; ++j) {
        const uint8_t* line = frame[scale.sourceY[top + j]];
        uint8_t bit = static_cast<uint8_t>(1 << j);
        for (int x = 0; x < band.width; ++x) {
            uint8_t colour = line[scale.sourceX[x]];
            bits[colour * band.width + x] |= bit;
            band.coloursUsed = static_cast<uint16_t>(band.coloursUsed | 1 << colour);
        }
    }
}

// Each colour in turn over the same band, back to its left edge between them.
void appendBand(Text& out, Band& band, bool (&defined)[16]) {
    bool first = true;
    for (int colour = 0; colour < 16; ++colour) {
        if ((band.coloursUsed >> colour & 1) == 0) continue;
        if (!first) appendByte(out, '$');
        first = false;
        selectColour(out, colour, defined);
        appendRuns(out, band.bits.data() + colour * band.width, band.width, band.runs.data());
    }
}

void appendImage(Text& out, const FramePixels& frame, const ImageScale& scale, int firstRow, int rowCount,
                 Band& band) {
    int top = firstRow * scale.cellHeight;
    int bottom = top + rowCount * scale.cellHeight;
    appendZeroEnded(out, "\x1b[");
    appendDecimal(out, static_cast<uint32_t>(firstRow + 1));
    appendZeroEnded(out, ";1H\x1bP0;1;0q\"1;1;");
    appendDecimal(out, static_cast<uint32_t>(scale.width));
    appendByte(out, ';');
    appendDecimal(out, static_cast<uint32_t>(bottom - top));
    bool defined[16] = {};
    for (int y = top; y < bottom; y += sixelRows) {
        if (y > top) appendByte(out, '-');
        fillBand(band, frame, scale, y, bottom - y < sixelRows ? bottom - y : sixelRows);
        appendBand(out, band, defined);
    }
    appendZeroEnded(out, "\x1b\\");
}

}  // namespace

void appendSixelImage(const FramePixels& frame, const ImageScale& scale, int firstRow, int rowCount, Text& out) {
    Band band{{}, {}, scale.width, 0};
    appendImage(out, frame, scale, firstRow, rowCount, band);
}

void encodeSixelDownToChanges(const FramePixels& frame, const ImageScale& scale, const uint32_t* rowsChanged,
                              Text& out) {
    int rows = screenRows;
    while (rows > 0 && !cellRowChanged(scale, rowsChanged, rows - 1)) --rows;
    if (rows > 0) appendSixelImage(frame, scale, 0, rows, out);
}
