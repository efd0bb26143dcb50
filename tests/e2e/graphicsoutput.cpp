/*
 * Cuts recorded launcher output into frames and paints a frame's images onto a Picture of colour
 * numbers, so that tests compare pixels instead of escape sequences. framesIn finds the byte
 * ranges between the marks, and the bytes of one range go to applySixelFrame or applyKittyFrame.
 * Sixel images are decoded by libsixel; kitty chunks are joined, decoded from base64 and read by
 * libpng. Both paint over what the caller's Picture already holds, so frames must be applied in
 * the order written. A sixel frame needs a Picture already sized, while a whole kitty image sizes
 * it.
 */
#include "graphicsoutput.h"

#include <sixel.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <png.h>

static const char frameStart[] = "\x1b[?2026h";
static const char frameEnd[] = "\x1b[?2026l";
static const uint32_t vgaRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

std::vector<OutputFrame> framesIn(const std::string& written, size_t from) {
    std::vector<OutputFrame> frames;
    for (size_t at = written.find(frameStart, from); at != std::string::npos; at = written.find(frameStart, at)) {
        size_t start = at + strlen(frameStart);
        size_t end = written.find(frameEnd, start);
        // A start mark with no end mark after it ends the search, so a half-written frame is never
        // handed on.
        if (end == std::string::npos) break;
        frames.push_back(OutputFrame{start, end});
        at = end + strlen(frameEnd);
    }
    return frames;
}

std::string bytesBetweenFrames(const std::string& written, const std::vector<OutputFrame>& frames) {
    std::string between;
    // Starts at the second frame, so no frames or a single one give an empty string. The stored
    // ranges leave the marks out, hence their lengths are added and taken off here.
    for (size_t k = 1; k < frames.size(); ++k) {
        size_t from = frames[k - 1].end + strlen(frameEnd), to = frames[k].start - strlen(frameStart);
        between += written.substr(from, to - from);
    }
    return between;
}

// libsixel's index of a pixel no sixel painted, in an image with a transparent background.
static const uint8_t transparent = 255;

static int colourOf(uint32_t rgb) {
    for (int colour = 0; colour < 16; ++colour)
        if (vgaRgb[colour] == rgb) return colour;
    return -1;
}

static std::string decodeSixelImage(const std::string& dcs, Picture& image) {
    std::vector<unsigned char> bytes(dcs.begin(), dcs.end());
    unsigned char *pixels = nullptr, *palette = nullptr;
    int colours = 0;
    if (SIXEL_FAILED(sixel_decode_raw(bytes.data(), static_cast<int>(bytes.size()), &pixels, &image.width,
                                      &image.height, &palette, &colours, nullptr)))
        return "libsixel cannot decode an image";
    // Register n is meant to hold colour n; percentages bring 170 and 85 back within one percent.
    std::vector<int> colourOfRegister(static_cast<size_t>(colours), -1);
    // Registers from 16 up keep -1, so a pixel using one is reported as a problem.
    for (int i = 0; i < colours && i < 16; ++i) {
        bool near = true;
        for (int shift : {16, 8, 0})
            near &= abs(palette[3 * i + (16 - shift) / 8] - static_cast<int>(vgaRgb[i] >> shift & 0xFF)) <= 3;
        // Each channel may be off by 3: 170 sent as 67 percent comes back as about 171, and 85
        // sent as 33 percent as about 84.
        if (near) colourOfRegister[i] = i;
    }
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    std::string problem;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        // Tested before the register lookup, which would otherwise report an unpainted pixel as
        // one of a bad register.
        if (pixels[i] == transparent) {
            image.pixels[i] = transparent;
            continue;
        }
        int colour = pixels[i] < colours ? colourOfRegister[pixels[i]] : -1;
        // Only the first problem is kept. The loop runs on with colour 0 in place of the bad
        // pixel, so both libsixel buffers are still freed below.
        if (colour < 0 && problem.empty()) problem = "a pixel of a register that does not hold its colour";
        image.pixels[i] = static_cast<uint8_t>(colour < 0 ? 0 : colour);
    }
    free(pixels);
    free(palette);
    return problem;
}

std::string applySixelFrame(const std::string& frame, int cellHeight, Picture& picture) {
    size_t at = 0;
    while (at < frame.size()) {
        int row = 0, used = 0;
        // sscanf returns 1 as soon as the row number is read, even if the column is not 1; used
        // stays 0 unless the text up to the H matched too, so both are checked.
        if (sscanf(frame.c_str() + at, "\x1b[%d;1H%n", &row, &used) != 1 || used == 0)
            return "no cursor move at byte " + std::to_string(at);
        at += static_cast<size_t>(used);
        size_t end = frame.find("\x1b\\", at);
        if (frame.compare(at, 2, "\x1bP") != 0 || end == std::string::npos)
            return "no whole image at byte " + std::to_string(at);
        Picture image;
        // The two bytes of the terminator belong to the image, hence end + 2.
        std::string problem = decodeSixelImage(frame.substr(at, end + 2 - at), image);
        if (!problem.empty()) return problem;
        // Cursor rows count from 1: row 3 with cells 16 pixels high starts at pixel row 32.
        int top = (row - 1) * cellHeight;
        if (image.width != picture.width || top + image.height > picture.height)
            return "an image of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                   " at row " + std::to_string(row);
        // One running index serves both images because their widths were just found equal and the
        // image starts at column 1.
        uint8_t* under = picture.pixels.data() + static_cast<size_t>(top) * picture.width;
        for (size_t i = 0; i < image.pixels.size(); ++i)
            if (image.pixels[i] != transparent) under[i] = image.pixels[i];
        at = end + 2;
    }
    return "";
}

static int base64Value(char c) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // strchr would find the string's own terminator for a zero byte and give 64, so zero is ruled
    // out first.
    const char* found = c != 0 ? strchr(digits, c) : nullptr;
    return found != nullptr ? static_cast<int>(found - digits) : -1;
}

static int keyNumber(const std::string& keys, const char* key) {
    // The name is compared at the start of a pair only, so x does not match inside a longer key. A
    // missing key gives -1, which applyKittyFrame refuses as a position.
    std::string wanted = std::string(key) + "=";
    for (size_t at = 0; at < keys.size();) {
        size_t comma = keys.find(',', at);
        std::string pair = keys.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (pair.compare(0, wanted.size(), wanted) == 0) return atoi(pair.c_str() + wanted.size());
        at = comma == std::string::npos ? keys.size() : comma + 1;
    }
    return -1;
}

static bool hasKey(const std::string& keys, const std::string& pair) {
    // The commas put around both sides make whole pairs match: r=1 is not found in r=10.
    return ("," + keys + ",").find("," + pair + ",") != std::string::npos;
}

static std::string fromBase64(const std::string& digits, std::string& bytes) {
    uint32_t bits = 0;
    int count = 0;
    for (char digit : digits) {
        if (digit == '=') break;
        int value = base64Value(digit);
        if (value < 0) return "a payload that is not base64";
        // At most 12 bits are pending, so older ones shifted out of the top do no harm. For TQ==
        // the values 19 and 16 make 1232; shifted right by 4 that is 77, the byte M, and the 4
        // bits left over are dropped.
        bits = bits << 6 | static_cast<uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>(bits >> count & 0xFF);
        }
    }
    return "";
}

// The PNG as RGBA, read by libpng.
static std::string pngPixels(const std::string& bytes, int& width, int& height, std::string& rgba) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return "a payload that is no PNG";
    // Must be set before PNG_IMAGE_SIZE, which computes the buffer from the format: four bytes a
    // pixel, rows packed without padding, as pixelColour's index expects.
    image.format = PNG_FORMAT_RGBA;
    rgba.assign(PNG_IMAGE_SIZE(image), '\0');
    if (!png_image_finish_read(&image, nullptr, &rgba[0], 0, nullptr)) return "a PNG that libpng cannot read";
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return "";
}

// One RGBA pixel: its colour, -1 where transparent, -2 where neither.
static int pixelColour(const std::string& rgba, size_t i) {
    const unsigned char* at = reinterpret_cast<const unsigned char*>(rgba.data()) + 4 * i;
    if (at[3] == 0) return -1;
    int colour = at[3] == 255 ? colourOf(uint32_t{at[0]} << 16 | uint32_t{at[1]} << 8 | at[2]) : -1;
    return colour < 0 ? -2 : colour;
}

// The whole image (a=T, RGB, the 80 x 25 cells from the top left) or an
// edit of it (a=f on frame 1, RGBA, transparent pixels keeping the image's).
std::string applyKittyFrame(const std::string& frame, Picture& picture) {
    const std::string start = "\x1b[1;1H";
    // A leading cursor move to the top left is what marks a whole image; an edit starts directly
    // with its first chunk.
    bool whole = frame.compare(0, start.size(), start) == 0;
    std::string keys, digits;
    bool more = true;
    for (size_t at = whole ? start.size() : 0; more;) {
        size_t end = frame.find("\x1b\\", at), semicolon = frame.find(';', at);
        if (frame.compare(at, 3, "\x1b_G") != 0 || end == std::string::npos || semicolon > end)
            return "no whole chunk at byte " + std::to_string(at);
        std::string chunkKeys = frame.substr(at + 3, semicolon - at - 3);
        // kitty takes a later chunk without a=f as one of an image, and the frame loses its data.
        if (!keys.empty() && !whole && !hasKey(chunkKeys, "a=f")) return "a frame's later chunk without a=f";
        // The first chunk's keys describe the image; from later ones only m, the payload and, in
        // an edit, a=f count.
        if (keys.empty()) keys = chunkKeys;
        more = hasKey(chunkKeys, "m=1");
        digits += frame.substr(semicolon + 1, end - semicolon - 1);
        at = end + 2;
        if (!more && at != frame.size()) return "bytes after the last chunk";
    }
    std::string png, rgba;
    int width = 0, height = 0;
    std::string problem = fromBase64(digits, png);
    if (problem.empty()) problem = pngPixels(png, width, height, rgba);
    if (!problem.empty()) return problem;
    int x = whole ? 0 : keyNumber(keys, "x"), y = whole ? 0 : keyNumber(keys, "y");
    bool known = whole ? hasKey(keys, "a=T") && hasKey(keys, "c=80") && hasKey(keys, "r=25")
                       : hasKey(keys, "a=f") && hasKey(keys, "r=1");
    if (!known || !hasKey(keys, "f=100") || !hasKey(keys, "i=1") || x < 0 || y < 0)
        return "a first chunk of keys " + keys;
    if (whole) {
        picture.width = width;
        picture.height = height;
        picture.pixels.assign(static_cast<size_t>(width) * height, 0);
    } else if (x + width > picture.width || y + height > picture.height) {
        return "an edit outside the image: keys " + keys;
    }
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            int colour = pixelColour(rgba, static_cast<size_t>(row) * width + column);
            // A whole image may not have transparent pixels, as there is no earlier picture for
            // them to keep.
            if (colour == -2 || (whole && colour < 0)) return "a pixel in a colour that is none of the 16";
            // For an edit at x=8, y=16 in a picture 640 wide, its row 2, column 3 lands at 18 *
            // 640 + 11 = 11531.
            if (colour >= 0)
                picture.pixels[static_cast<size_t>(y + row) * picture.width + x + column] = static_cast<uint8_t>(colour);
        }
    return "";
}
