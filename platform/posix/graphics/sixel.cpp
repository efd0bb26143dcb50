#include "sixel.h"

#include <string.h>

#include "bitcount.h"
#include "decimal.h"
#include "palette.h"

namespace {

enum { sixelRows = 6, widestImage = screenColumns * maxCellWidth, padding = 16 };

// A band is built in units that each show one frame pixel a row: the frame
// columns where the image is at least as wide as the frame (each shown by
// one image column or more), else the image columns (each showing a frame
// column of its own). A run of equal units is a run of equal sixels, so the
// band is built and its runs are found at the frame's width at most.
struct Units {
    int count;
    bool frameColumns;                   // unit u is frame column u
    uint16_t source[graphicsWidth];      // otherwise the frame column it shows
    int start[graphicsWidth + 1];        // the first image column of each unit, and behind the last
};

// The changed pixels of one band, per colour: bit j of bits[colour][padding
// + u] is image row j. Units are set sixteen at a time, between low and high
// (none when high <= low), and cleared again once sent; the padding either
// side stays clear, for the reads of several units that start or end there.
struct Band {
    uint8_t bits[16][padding + graphicsWidth + padding];
    int low, high;
    uint8_t now[graphicsWidth + padding], before[graphicsWidth + padding];  // a row of a narrow image
    char runs[widestImage + 4];  // a colour's row, and the last run's spare bytes
};

Units units;
Band band;

uint64_t eightAt(const uint8_t* bytes) {
    uint64_t eight;
    memcpy(&eight, bytes, 8);
    return eight;
}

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

void findUnits(const ImageScale& scale) {
    band.low = graphicsWidth;
    band.high = 0;
    units.frameColumns = scale.width >= graphicsWidth;
    if (units.frameColumns) {
        units.count = graphicsWidth;
        int x = 0;
        for (int column = 0; column <= graphicsWidth; ++column) {
            while (x < scale.width && scale.sourceX[x] < column) ++x;
            units.start[column] = x;
        }
        return;
    }
    units.count = scale.width;
    for (int x = 0; x < scale.width; ++x) {
        units.source[x] = scale.sourceX[x];
        units.start[x] = x;
    }
    units.start[scale.width] = scale.width;
    memset(band.now + scale.width, 0, padding);
    memset(band.before + scale.width, 0, padding);
}

// The units of frame row y, now and before; false when none changed.
bool unitRows(const FramePixels& frame, const FramePixels& shown, int y, const uint8_t*& now,
              const uint8_t*& before) {
    if (memcmp(frame[y], shown[y], graphicsWidth) == 0) return false;
    if (units.frameColumns) {
        now = frame[y];
        before = shown[y];
        return true;
    }
    bool changed = false;
    for (int u = 0; u < units.count; ++u) {
        band.now[u] = frame[y][units.source[u]];
        band.before[u] = shown[y][units.source[u]];
        changed |= band.now[u] != band.before[u];
    }
    now = band.now;
    before = band.before;
    return changed;
}

// Sixteen bytes as one value, in the processor's vector registers where it
// has them.
typedef uint8_t Sixteen __attribute__((vector_size(16)));

// Sixteen units at a time: unchanged ones are passed over whole, and in a
// changed sixteen each colour takes the rows' bits of its changed pixels,
// which costs less than a branch on each pixel would.
void addRow(const uint8_t* now, const uint8_t* before, uint8_t rows) {
    for (int u = 0; u < units.count; u += 16) {
        Sixteen colours, was, changed;
        memcpy(&colours, now + u, 16);
        memcpy(&was, before + u, 16);
        changed = reinterpret_cast<Sixteen>(colours != was) & rows;
        uint64_t halves[2];
        memcpy(halves, &changed, 16);
        if ((halves[0] | halves[1]) == 0) continue;
        if (u < band.low) band.low = u;
        if (u + 16 > band.high) band.high = u + 16;
        for (int colour = 0; colour < 16; ++colour) {
            uint8_t* at = band.bits[colour] + padding + u;
            Sixteen bits;
            memcpy(&bits, at, 16);
            bits |= reinterpret_cast<Sixteen>(colours == static_cast<uint8_t>(colour)) & changed;
            memcpy(at, &bits, 16);
        }
    }
}

int bandRows(const ImageScale& scale, int top) { return scale.height - top < sixelRows ? scale.height - top : sixelRows; }

// Image rows that show the same frame row are added together.
void fillBand(const FramePixels& frame, const FramePixels& shown, const ImageScale& scale, int top) {
    int rows = bandRows(scale, top);
    for (int j = 0; j < rows;) {
        int y = scale.sourceY[top + j];
        unsigned mask = 0;
        for (; j < rows && scale.sourceY[top + j] == y; ++j) mask |= 1u << j;
        const uint8_t *now, *before;
        if (unitRows(frame, shown, y, now, before)) addRow(now, before, static_cast<uint8_t>(mask));
    }
}

bool bandChanged(const FramePixels& frame, const FramePixels& shown, const ImageScale& scale, int top) {
    const uint8_t *now, *before;
    for (int j = 0; j < bandRows(scale, top); ++j)
        if (unitRows(frame, shown, scale.sourceY[top + j], now, before)) return true;
    return false;
}

// The unit behind the last one set; 0 when none is.
int unitsEnd(const uint8_t* bits) {
    int end = band.high;
    while (end > band.low && eightAt(bits + end - 8) == 0) end -= 8;
    if (end <= band.low) return 0;
    while (bits[end - 1] == 0) --end;
    return end;
}

// A bit for each of eight bytes that are 0 or 1, the first byte's lowest.
unsigned packedBits(uint64_t eight) {
#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
    eight = __builtin_bswap64(eight);
#endif
    return static_cast<unsigned>(eight * 0x0102040810204080ull >> 56);
}

// Bit u of starts is set where unit u differs from the one before it: the
// runs, found sixteen units at a time, none waiting on the end of the one before.
void findRunStarts(const uint8_t* bits, int end, uint64_t* starts) {
    for (int u = 0; u < end; u += 64) {
        uint64_t word = 0;
        for (int k = u; k < u + 64 && k < end; k += 16) {
            Sixteen here, before;
            memcpy(&here, bits + k, 16);
            memcpy(&before, bits + k - 1, 16);
            Sixteen differ = reinterpret_cast<Sixteen>(here != before) & 1;
            uint64_t halves[2];
            memcpy(halves, &differ, 16);
            word |= uint64_t(packedBits(halves[0]) | packedBits(halves[1]) << 8) << (k - u);
        }
        starts[u / 64] = word;
    }
    if (end % 64 != 0) starts[end / 64] &= (uint64_t(1) << end % 64) - 1;
}

// Up to four digits, the image's widest, written four at a time.
char* appendCount(char* at, int count) {
    char digits[8] = {static_cast<char>('0' + count / 1000), static_cast<char>('0' + count / 100 % 10),
                      static_cast<char>('0' + count / 10 % 10), static_cast<char>('0' + count % 10)};
    int length = 1 + (count >= 10) + (count >= 100) + (count >= 1000);
    memcpy(at, digits + 4 - length, 4);
    return at + length;
}

// A run of four or more is shorter as a repeat; a shorter one is written
// three times over and only its own length kept.
char* appendRun(char* at, const uint8_t* bits, int from, int to) {
    int run = units.start[to] - units.start[from];
    char sixel = static_cast<char>('?' + bits[from]);
    at[0] = at[1] = at[2] = sixel;
    if (run <= 3) return at + run;
    *at++ = '!';
    at = appendCount(at, run);
    *at++ = sixel;
    return at;
}

// The units where runs start, in order, from the map of them: eight are
// written whatever the word holds, so the loop seldom waits on a branch.
int listRunStarts(const uint64_t* starts, int words, uint16_t* list) {
    int count = 0;
    for (int word = 0; word < words; ++word) {
        uint64_t left = starts[word];
        int base = word * 64, found = bitsSet(left);
        for (int written = 0; written < found; written += 8)
            for (int i = 0; i < 8; ++i) {
                list[count + written + i] = static_cast<uint16_t>(base + __builtin_ctzll(left | uint64_t(1) << 63));
                left &= left - 1;
            }
        count += found;
    }
    return count;
}

// The empty tail is left out. Never longer than the pixels, so it is made
// in place and appended once.
void appendRuns(Text& out, const uint8_t* bits, int end) {
    uint64_t starts[graphicsWidth / 64 + 1];
    uint16_t list[graphicsWidth + 8];
    findRunStarts(bits, end, starts);
    starts[0] &= ~uint64_t(1);
    int count = listRunStarts(starts, (end + 63) / 64, list);
    list[count] = static_cast<uint16_t>(end);
    char* at = band.runs;
    for (int i = 0, from = 0; i <= count; from = list[i++]) at = appendRun(at, bits, from, list[i]);
    appendBytes(out, band.runs, static_cast<size_t>(at - band.runs));
}

// Each colour in turn over the same band, back to its left edge between them.
void appendBand(Text& out, bool (&defined)[16]) {
    bool first = true;
    for (int colour = 0; colour < 16; ++colour) {
        uint8_t* bits = band.bits[colour] + padding;
        int end = unitsEnd(bits);
        if (end == 0) continue;
        if (!first) appendByte(out, '$');
        first = false;
        selectColour(out, colour, defined);
        appendRuns(out, bits, end);
        memset(bits + band.low, 0, static_cast<size_t>(end - band.low));
    }
    band.low = graphicsWidth;
    band.high = 0;
}

}  // namespace

void encodeSixelChanges(const FramePixels& frame, const FramePixels& shown, const ImageScale& scale, Text& out) {
    findUnits(scale);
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
        fillBand(frame, shown, scale, top);
        appendBand(out, defined);
    }
    appendZeroEnded(out, "\x1b\\");
}
