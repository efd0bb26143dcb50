#include "graphicsoutput.h"

#include <sixel.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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
        if (end == std::string::npos) break;
        frames.push_back(OutputFrame{start, end});
        at = end + strlen(frameEnd);
    }
    return frames;
}

std::string bytesBetweenFrames(const std::string& written, const std::vector<OutputFrame>& frames) {
    std::string between;
    for (size_t k = 1; k < frames.size(); ++k) {
        size_t from = frames[k - 1].end + strlen(frameEnd), to = frames[k].start - strlen(frameStart);
        between += written.substr(from, to - from);
    }
    return between;
}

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
    for (int i = 0; i < colours && i < 16; ++i) {
        bool near = true;
        for (int shift : {16, 8, 0})
            near &= abs(palette[3 * i + (16 - shift) / 8] - static_cast<int>(vgaRgb[i] >> shift & 0xFF)) <= 3;
        if (near) colourOfRegister[i] = i;
    }
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    std::string problem;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        int colour = pixels[i] < colours ? colourOfRegister[pixels[i]] : -1;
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
        if (sscanf(frame.c_str() + at, "\x1b[%d;1H%n", &row, &used) != 1 || used == 0)
            return "no cursor move at byte " + std::to_string(at);
        at += static_cast<size_t>(used);
        size_t end = frame.find("\x1b\\", at);
        if (frame.compare(at, 2, "\x1bP") != 0 || end == std::string::npos)
            return "no whole image at byte " + std::to_string(at);
        Picture image;
        std::string problem = decodeSixelImage(frame.substr(at, end + 2 - at), image);
        if (!problem.empty()) return problem;
        int top = (row - 1) * cellHeight;
        if (image.width != picture.width || top + image.height > picture.height)
            return "an image of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                   " at row " + std::to_string(row);
        memcpy(picture.pixels.data() + static_cast<size_t>(top) * picture.width, image.pixels.data(),
               image.pixels.size());
        at = end + 2;
    }
    return "";
}

static int base64Value(char c) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* found = c != 0 ? strchr(digits, c) : nullptr;
    return found != nullptr ? static_cast<int>(found - digits) : -1;
}

// The keys of the first chunk: a=T,f=24,s=<width>,v=<height>,... ; the later chunks have m= and q= only.
static std::string readKittyHeader(const std::string& keys, Picture& picture) {
    int width = 0, height = 0;
    bool transmitAndShow = false, rgb = false;
    size_t at = 0;
    while (at < keys.size()) {
        size_t comma = keys.find(',', at);
        std::string key = keys.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (key == "a=T") transmitAndShow = true;
        if (key == "f=24") rgb = true;
        if (key.compare(0, 2, "s=") == 0) width = atoi(key.c_str() + 2);
        if (key.compare(0, 2, "v=") == 0) height = atoi(key.c_str() + 2);
        at = comma == std::string::npos ? keys.size() : comma + 1;
    }
    if (!transmitAndShow || !rgb || width <= 0 || height <= 0) return "a first chunk of keys " + keys;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(width) * height, 0);
    return "";
}

std::string applyKittyFrame(const std::string& frame, Picture& picture) {
    const std::string start = "\x1b[1;1H";
    if (frame.compare(0, start.size(), start) != 0) return "no cursor move to the top left";
    std::string payload;
    bool more = true;
    for (size_t at = start.size(); more;) {
        size_t end = frame.find("\x1b\\", at), semicolon = frame.find(';', at);
        if (frame.compare(at, 3, "\x1b_G") != 0 || end == std::string::npos || semicolon > end)
            return "no whole chunk at byte " + std::to_string(at);
        std::string keys = frame.substr(at + 3, semicolon - at - 3);
        if (at == start.size()) {
            std::string problem = readKittyHeader(keys, picture);
            if (!problem.empty()) return problem;
        }
        more = keys.find("m=1") != std::string::npos;
        payload += frame.substr(semicolon + 1, end - semicolon - 1);
        at = end + 2;
        if (!more && at != frame.size()) return "bytes after the last chunk";
    }
    if (payload.size() != 4 * picture.pixels.size()) return "a payload of " + std::to_string(payload.size());
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        uint32_t rgb = 0;
        for (int k = 0; k < 4; ++k) {
            int value = base64Value(payload[4 * i + k]);
            if (value < 0) return "a payload that is not base64";
            rgb = rgb << 6 | static_cast<uint32_t>(value);
        }
        int colour = colourOf(rgb);
        if (colour < 0) return "a pixel in a colour that is none of the 16";
        picture.pixels[i] = static_cast<uint8_t>(colour);
    }
    return "";
}
