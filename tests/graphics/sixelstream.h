// The sixel output read back: each image and the cell row the cursor was
// moved to before it, decoded by libsixel.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frames.h"
#include "platform/common/text.h"

// libsixel's index of a pixel no sixel painted, in an image with a transparent background.
enum { transparentPixel = 255 };

struct SixelImage {
    int row;  // 1-based cell row of its top-left corner
    Picture picture;  // transparentPixel where no sixel painted it
    std::vector<uint32_t> registers;  // 0xRRGGBB by register number
};

// False, with the reason, when the stream is anything but cursor moves to
// column 1 each followed by one image.
bool decodeSixelStream(const Text& stream, std::vector<SixelImage>& images, std::string& problem);
// Paints the images over the picture, each from its cell row down; their
// transparent pixels leave the picture's.
void applySixelImages(Picture& picture, const std::vector<SixelImage>& images, int cellHeight);
