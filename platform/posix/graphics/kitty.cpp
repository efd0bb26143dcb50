#include "kitty.h"

#include <string.h>
#include <zlib.h>

#include "../../platform.h"
#include "decimal.h"
#include "palette.h"

namespace {

const char base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The raw pixels, their compressed form and the stream kept from frame to
// frame: a frame allocates nothing once the first has grown them.
Text rawPixels, compressed;
z_stream deflater;
bool deflaterReady;

// A rectangle of image pixels.
struct Area {
    int x, y, width, height;
};

uint8_t* rawRoom(size_t bytes) {
    clearText(rawPixels);
    reserveText(rawPixels, bytes);
    rawPixels.length = bytes;
    return reinterpret_cast<uint8_t*>(rawPixels.bytes);
}

// Fast compression: the frames are mostly runs of one colour or of
// transparent pixels, which even the fastest level takes down to little.
void compressRaw() {
    if (!deflaterReady) {
        memset(&deflater, 0, sizeof deflater);
        if (deflateInit(&deflater, 1) != Z_OK) runtimeError();
        deflaterReady = true;
    } else if (deflateReset(&deflater) != Z_OK) {
        runtimeError();
    }
    size_t bound = deflateBound(&deflater, static_cast<uLong>(rawPixels.length));
    clearText(compressed);
    reserveText(compressed, bound);
    deflater.next_in = reinterpret_cast<Bytef*>(rawPixels.bytes);
    deflater.avail_in = static_cast<uInt>(rawPixels.length);
    deflater.next_out = reinterpret_cast<Bytef*>(compressed.bytes);
    deflater.avail_out = static_cast<uInt>(bound);
    if (deflate(&deflater, Z_FINISH) != Z_STREAM_END) runtimeError();
    compressed.length = bound - deflater.avail_out;
}

void appendKey(Text& out, const char* key, uint32_t value) {
    appendZeroEnded(out, key);
    appendDecimal(out, value);
}

// The compressed pixels in base64, cut into chunks after the first one's keys.
void appendPayload(Text& out) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(compressed.bytes);
    size_t count = compressed.length;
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
            appendZeroEnded(out, digits > kittyChunkLength ? "\x1b\\\x1b_Gq=2,m=1;" : "\x1b\\\x1b_Gq=2,m=0;");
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

// RGBA over the area: the changed pixels opaque, the others all zero.
void fillChangedPixels(const FramePixels& frame, const FramePixels& shown, const ImageScale& scale, Area area) {
    uint8_t* at = rawRoom(4 * static_cast<size_t>(area.width) * static_cast<size_t>(area.height));
    memset(at, 0, rawPixels.length);
    for (int y = area.y; y < area.y + area.height; ++y) {
        const uint8_t* now = frame[scale.sourceY[y]];
        const uint8_t* before = shown[scale.sourceY[y]];
        for (int x = area.x; x < area.x + area.width; ++x, at += 4) {
            uint8_t colour = now[scale.sourceX[x]];
            if (colour == before[scale.sourceX[x]]) continue;
            uint32_t rgb = vgaRgb[colour];
            at[0] = static_cast<uint8_t>(rgb >> 16);
            at[1] = static_cast<uint8_t>(rgb >> 8);
            at[2] = static_cast<uint8_t>(rgb);
            at[3] = 0xFF;
        }
    }
}

}  // namespace

void encodeKittyFrame(const FramePixels& frame, const ImageScale& scale, uint32_t imageId, Text& out) {
    uint8_t* at = rawRoom(3 * static_cast<size_t>(scale.width) * static_cast<size_t>(scale.height));
    for (int y = 0; y < scale.height; ++y) {
        const uint8_t* line = frame[scale.sourceY[y]];
        for (int x = 0; x < scale.width; ++x, at += 3) {
            uint32_t rgb = vgaRgb[line[scale.sourceX[x]]];
            at[0] = static_cast<uint8_t>(rgb >> 16);
            at[1] = static_cast<uint8_t>(rgb >> 8);
            at[2] = static_cast<uint8_t>(rgb);
        }
    }
    compressRaw();
    appendZeroEnded(out, "\x1b[1;1H\x1b_Ga=T,f=24,o=z");
    appendKey(out, ",s=", static_cast<uint32_t>(scale.width));
    appendKey(out, ",v=", static_cast<uint32_t>(scale.height));
    appendKey(out, ",i=", imageId);
    appendZeroEnded(out, ",p=1,c=80,r=25,C=1,q=2,");
    appendPayload(out);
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
    fillChangedPixels(frame, shown, scale, changes.area);
    compressRaw();
    appendKey(out, "\x1b_Ga=f,r=1,f=32,o=z,i=", imageId);
    appendKey(out, ",x=", static_cast<uint32_t>(changes.area.x));
    appendKey(out, ",y=", static_cast<uint32_t>(changes.area.y));
    appendKey(out, ",s=", static_cast<uint32_t>(changes.area.width));
    appendKey(out, ",v=", static_cast<uint32_t>(changes.area.height));
    appendZeroEnded(out, ",q=2,");
    appendPayload(out);
}

void encodeKittyDelete(uint32_t imageId, Text& out) {
    appendZeroEnded(out, "\x1b_Ga=d,d=I,i=");
    appendDecimal(out, imageId);
    appendZeroEnded(out, ",q=2\x1b\\");
}
