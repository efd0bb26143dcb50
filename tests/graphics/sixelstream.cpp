/*
 * Turns the encoder's bytes back into pictures and paints them as a terminal would. The stream is
 * read strictly from front to back: a cursor move to column 1, then an image up to its terminator,
 * until the bytes run out. libsixel decodes each image to register numbers and a palette. The
 * first mismatch ends the reading with a reason, and images read before it stay in the caller's
 * list.
 */
#include "sixelstream.h"

#include <sixel.h>

#include <cstdlib>
#include <cstring>

static bool decodeImage(const std::string& dcs, SixelImage& image, std::string& problem) {
    std::vector<unsigned char> bytes(dcs.begin(), dcs.end());
    unsigned char *pixels = nullptr, *palette = nullptr;
    int width = 0, height = 0, colours = 0;
    SIXELSTATUS status = sixel_decode_raw(bytes.data(), static_cast<int>(bytes.size()), &pixels, &width, &height,
                                          &palette, &colours, nullptr);
    if (SIXEL_FAILED(status)) {
        problem = "libsixel cannot decode an image";
        return false;
    }
    image.picture = blankPicture(width, height);
    std::memcpy(image.picture.pixels.data(), pixels, static_cast<size_t>(width) * height);
    for (int i = 0; i < colours; ++i)
        image.registers.push_back(uint32_t{palette[3 * i]} << 16 | uint32_t{palette[3 * i + 1]} << 8 |
                                  palette[3 * i + 2]);
    // libsixel allocated both buffers and leaves them to the caller; their contents have been
    // copied by now.
    std::free(pixels);
    std::free(palette);
    return true;
}

bool decodeSixelStream(const Text& stream, std::vector<SixelImage>& images, std::string& problem) {
    std::string all(stream.bytes ? stream.bytes : "", stream.length);
    size_t at = 0;
    while (at < all.size()) {
        int row = 0;
        int used = 0;
        // %n is not counted in the result, so sscanf returns 1 even when ";1H" does not follow the
        // number; used is then still 0.
        if (std::sscanf(all.c_str() + at, "\x1b[%d;1H%n", &row, &used) != 1 || used == 0) {
            problem = "no cursor move at byte " + std::to_string(at);
            return false;
        }
        at += static_cast<size_t>(used);
        size_t end = all.find("\x1b\\", at);
        if (all.compare(at, 2, "\x1bP") != 0 || end == std::string::npos) {
            problem = "no whole image at byte " + std::to_string(at);
            return false;
        }
        SixelImage image{row, {}, {}};
        if (!decodeImage(all.substr(at, end + 2 - at), image, problem)) return false;
        images.push_back(image);
        at = end + 2;
    }
    return true;
}

void applySixelImages(Picture& picture, const std::vector<SixelImage>& images, int cellHeight) {
    for (const SixelImage& image : images) {
        // Rows count from 1, so row 1 starts at pixel row 0. What reaches past the picture's
        // bottom or right edge is cut off.
        int top = (image.row - 1) * cellHeight;
        for (int y = 0; y < image.picture.height && top + y < picture.height; ++y)
            for (int x = 0; x < image.picture.width && x < picture.width; ++x) {
                uint8_t pixel = image.picture.pixels[static_cast<size_t>(y) * image.picture.width + x];
                if (pixel != transparentPixel) picture.pixels[static_cast<size_t>(top + y) * picture.width + x] = pixel;
            }
    }
}
