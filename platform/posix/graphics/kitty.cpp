#include "kitty.h"

#include <string.h>
#include <zlib.h>

#include "../../platform.h"
#include "decimal.h"
#include "palette.h"

namespace {

const char base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The rows of colour indices, the PNG they go into and the deflate stream
// kept from frame to frame: a frame allocates nothing once the first has
// grown them.
Text rawRows, png;
z_stream deflater;
bool deflaterReady;

// A rectangle of image pixels.
struct Area {
    int x, y, width, height;
};

// Index 0 is transparent, index c + 1 is VGA colour c: one byte a pixel,
// the least the changes take before they are deflated.
enum { transparentIndex = 0, paletteEntries = 17 };

uint8_t* rowsRoom(Area area) {
    size_t bytes = (static_cast<size_t>(area.width) + 1) * static_cast<size_t>(area.height);
    clearText(rawRows);
    reserveText(rawRows, bytes);
    rawRows.length = bytes;
    return reinterpret_cast<uint8_t*>(rawRows.bytes);
}

void appendBigEndian(Text& out, uint32_t value) {
    char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                     static_cast<char>(value)};
    appendBytes(out, bytes, 4);
}

// A PNG chunk whose data is already at the end of 'png' from 'start' on,
// behind room for its length and type.
void closeChunk(size_t start) {
    uint32_t length = static_cast<uint32_t>(png.length - start - 8);
    uint8_t* at = reinterpret_cast<uint8_t*>(png.bytes + start);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(length >> (24 - 8 * i));
    appendBigEndian(png, static_cast<uint32_t>(crc32(0, at + 4, length + 4)));
}

size_t openChunk(const char* type) {
    size_t start = png.length;
    appendBytes(png, "\0\0\0\0", 4);
    appendBytes(png, type, 4);
    return start;
}

// The fastest level: the rows are mostly runs of one index, which even it
// takes down to little.
void deflateRows() {
    if (!deflaterReady) {
        memset(&deflater, 0, sizeof deflater);
        if (deflateInit(&deflater, 1) != Z_OK) runtimeError("cannot compress a graphics frame");
        deflaterReady = true;
    } else if (deflateReset(&deflater) != Z_OK) {
        runtimeError("cannot compress a graphics frame");
    }
    size_t bound = deflateBound(&deflater, static_cast<uLong>(rawRows.length));
    reserveText(png, png.length + bound + 64);
    deflater.next_in = reinterpret_cast<Bytef*>(rawRows.bytes);
    deflater.avail_in = static_cast<uInt>(rawRows.length);
    deflater.next_out = reinterpret_cast<Bytef*>(png.bytes + png.length);
    deflater.avail_out = static_cast<uInt>(bound);
    if (deflate(&deflater, Z_FINISH) != Z_STREAM_END) runtimeError("cannot compress a graphics frame");
    png.length += bound - deflater.avail_out;
}

// The rows (each behind its filter byte 0, none) as an 8-bit palette PNG.
void makePng(Area area) {
    clearText(png);
    appendBytes(png, "\x89PNG\r\n\x1a\n", 8);
    size_t chunk = openChunk("IHDR");
    appendBigEndian(png, static_cast<uint32_t>(area.width));
    appendBigEndian(png, static_cast<uint32_t>(area.height));
    appendBytes(png, "\x08\x03\0\0\0", 5);  // 8 bits an index, a palette, deflate, no filtering choice, no interlace
    closeChunk(chunk);
    chunk = openChunk("PLTE");
    appendBytes(png, "\0\0\0", 3);
    for (uint32_t rgb : vgaRgb) {
        char bytes[3] = {static_cast<char>(rgb >> 16), static_cast<char>(rgb >> 8), static_cast<char>(rgb)};
        appendBytes(png, bytes, 3);
    }
    closeChunk(chunk);
    chunk = openChunk("tRNS");
    appendByte(png, 0);  // index 0 transparent, the others opaque
    closeChunk(chunk);
    chunk = openChunk("IDAT");
    deflateRows();
    closeChunk(chunk);
    closeChunk(openChunk("IEND"));
}

void appendKey(Text& out, const char* key, uint32_t value) {
    appendZeroEnded(out, key);
    appendDecimal(out, value);
}

// The PNG in base64, cut into chunks after the first one's keys; the later
// chunks begin with 'more', their own keys. A frame's chunks must each say
// so: kitty takes a chunk without a=f as one of an image, and the frame
// loses its data.
void appendPayload(Text& out, const char* more) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(png.bytes);
    size_t count = png.length;
    size_t digits = (count + 2) / 3 * 4;
    reserveText(out, out.length + digits + digits / kittyChunkLength * 16 + 16);
    size_t inChunk = 0;
    appendZeroEnded(out, digits > kittyChunkLength ? "m=1;" : "m=0;");
    for (size_t at = 0; at < count; at += 3) {
        uint32_t group = uint32_t{bytes[at]} << 16;
        if (at + 1 < count) group |= uint32_t{bytes[at + 1]} << 8;
        if (at + 2 < count) group |= bytes[at + 2];
        char four[4] = {base64Digits[group >> 18], base64Digits[group >> 12 & 63],
                        at + 1 < count ? base64Digits[group >> 6 & 63] : '=', at + 2 < count ? base64Digits[group & 63] : '='};
        appendBytes(out, four, 4);
        inChunk += 4;
        digits -= 4;
        if (inChunk == kittyChunkLength && digits > 0) {
            appendZeroEnded(out, "\x1b\\\x1b_G");
            appendZeroEnded(out, more);
            appendZeroEnded(out, digits > kittyChunkLength ? "m=1;" : "m=0;");
            inChunk = 0;
        }
    }
    appendZeroEnded(out, "\x1b\\");
}

// The changed image pixels: how many, and the rectangle around them.
struct Changes {
    long pixels;
    Area area;
};

Changes findChanges(const FramePixels& frame, const FramePixels& shown, const ImageScale& scale) {
    Changes changes{0, {scale.width, scale.height, 0, 0}};
    int right = -1, bottom = -1;
    for (int y = 0; y < scale.height; ++y) {
        int sourceY = scale.sourceY[y];
        if (memcmp(frame[sourceY], shown[sourceY], graphicsWidth) == 0) continue;
        const uint8_t* now = frame[sourceY];
        const uint8_t* before = shown[sourceY];
        for (int x = 0; x < scale.width; ++x) {
            if (now[scale.sourceX[x]] == before[scale.sourceX[x]]) continue;
            ++changes.pixels;
            if (x < changes.area.x) changes.area.x = x;
            if (x > right) right = x;
            if (y < changes.area.y) changes.area.y = y;
            bottom = y;
        }
    }
    changes.area.width = right + 1 - changes.area.x;
    changes.area.height = bottom + 1 - changes.area.y;
    return changes;
}

// The area's rows of indices: the changed pixels in their colours, the
// others transparent; with no frame shown, every pixel in its colour.
void fillRows(const FramePixels& frame, const FramePixels* shown, const ImageScale& scale, Area area) {
    uint8_t* at = rowsRoom(area);
    for (int y = area.y; y < area.y + area.height; ++y) {
        const uint8_t* now = frame[scale.sourceY[y]];
        const uint8_t* before = shown != nullptr ? (*shown)[scale.sourceY[y]] : nullptr;
        *at++ = 0;  // no filter
        for (int x = area.x; x < area.x + area.width; ++x, ++at) {
            uint8_t colour = now[scale.sourceX[x]];
            *at = before != nullptr && before[scale.sourceX[x]] == colour ? uint8_t{transparentIndex}
                                                                          : static_cast<uint8_t>(colour + 1);
        }
    }
}

}  // namespace

void encodeKittyFrame(const FramePixels& frame, const ImageScale& scale, uint32_t imageId, Text& out) {
    Area whole{0, 0, scale.width, scale.height};
    fillRows(frame, nullptr, scale, whole);
    makePng(whole);
    appendKey(out, "\x1b[1;1H\x1b_Ga=T,f=100,i=", imageId);
    appendZeroEnded(out, ",p=1,c=80,r=");
    appendDecimal(out, static_cast<uint32_t>(scale.rows));
    appendZeroEnded(out, ",C=1,q=2,");
    appendPayload(out, "q=2,");
}

void encodeKittyChanges(const FramePixels& frame, const FramePixels& shown, const ImageScale& scale,
                        uint32_t imageId, Text& out) {
    Changes changes = findChanges(frame, shown, scale);
    if (changes.pixels == 0) return;
    // Where most pixels changed (all of them after a clear), the whole image
    // is no longer than an edit and needs no image there before it.
    if (2 * changes.pixels > long{scale.width} * scale.height) {
        encodeKittyFrame(frame, scale, imageId, out);
        return;
    }
    fillRows(frame, &shown, scale, changes.area);
    makePng(changes.area);
    appendKey(out, "\x1b_Ga=f,r=1,f=100,i=", imageId);
    appendKey(out, ",x=", static_cast<uint32_t>(changes.area.x));
    appendKey(out, ",y=", static_cast<uint32_t>(changes.area.y));
    appendZeroEnded(out, ",q=2,");
    appendPayload(out, "a=f,r=1,q=2,");
}

void encodeKittyDelete(uint32_t imageId, Text& out) {
    appendZeroEnded(out, "\x1b_Ga=d,d=I,i=");
    appendDecimal(out, imageId);
    appendZeroEnded(out, ",q=2\x1b\\");
}
