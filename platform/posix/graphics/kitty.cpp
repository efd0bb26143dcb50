#include "kitty.h"

#include <string.h>

#include <vector>

#include "decimal.h"
#include "palette.h"

namespace {

const char base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes of RGB are exactly four base64 digits, so a pixel's digits
// depend on its colour alone and no padding is ever needed.
void setPixelDigits(char (&digits)[16][4]) {
    for (int colour = 0; colour < 16; ++colour) {
        uint32_t rgb = vgaRgb[colour];
        for (int i = 0; i < 4; ++i) digits[colour][i] = base64Digits[rgb >> (18 - 6 * i) & 63];
    }
}

void appendHeader(Text& out, const ImageScale& scale, uint32_t imageId) {
    appendZeroEnded(out, "\x1b[1;1H\x1b_Ga=T,f=24,s=");
    appendDecimal(out, static_cast<uint32_t>(scale.width));
    appendZeroEnded(out, ",v=");
    appendDecimal(out, static_cast<uint32_t>(scale.height));
    appendZeroEnded(out, ",i=");
    appendDecimal(out, imageId);
    appendZeroEnded(out, ",p=1,c=80,r=25,C=1,q=2,");
}

}  // namespace

void encodeKittyFrame(const FramePixels& frame, const ImageScale& scale, uint32_t imageId, Text& out) {
    char digits[16][4];
    setPixelDigits(digits);
    // The digits are made in one piece and then cut into chunks: a call a
    // pixel is most of the cost of a frame otherwise.
    static std::vector<char> payload;
    payload.resize(4 * static_cast<size_t>(scale.width) * static_cast<size_t>(scale.height));
    char* at = payload.data();
    for (int y = 0; y < scale.height; ++y) {
        const uint8_t* line = frame[scale.sourceY[y]];
        for (int x = 0; x < scale.width; ++x, at += 4) memcpy(at, digits[line[scale.sourceX[x]]], 4);
    }
    appendHeader(out, scale, imageId);
    const size_t chunk = kittyChunkLength;
    for (size_t sent = 0; sent < payload.size(); sent += chunk) {
        size_t left = payload.size() - sent;
        if (sent > 0) appendZeroEnded(out, "\x1b\\\x1b_Gq=2,");
        appendZeroEnded(out, left > chunk ? "m=1;" : "m=0;");
        appendBytes(out, payload.data() + sent, left > chunk ? chunk : left);
    }
    appendZeroEnded(out, "\x1b\\");
}

void encodeKittyDelete(uint32_t imageId, Text& out) {
    appendZeroEnded(out, "\x1b_Ga=d,d=I,i=");
    appendDecimal(out, imageId);
    appendZeroEnded(out, ",q=2\x1b\\");
}
