// What the launcher wrote in graphics mode, taken apart: its frames (each
// between the marks of a synchronised update) and the images in them.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>


struct OutputFrame {
    size_t start, end;  // the frame's bytes in the output, the marks left out
};

// The frames the output holds from 'from' on; a frame still coming is left out.
std::vector<OutputFrame> framesIn(const std::string& written, size_t from);
// Whether anything but frames came between the first frame's start and the last one's end.
std::string bytesBetweenFrames(const std::string& written, const std::vector<OutputFrame>& frames);

struct Picture {
    int width, height;
    std::vector<uint8_t> pixels;  // colour numbers 0-15, row by row
};

// The sixel images of a frame, each placed at column 1 of the cell row the
// cursor was moved to, painted over the picture where they are not
// transparent; "" or what is wrong.
std::string applySixelFrame(const std::string& frame, int cellHeight, Picture& picture);
// A frame of kitty graphics, a PNG in chunks: the whole image, which
// replaces the picture, or an edit of it, painted over it where not
// transparent; "" or what is wrong.
std::string applyKittyFrame(const std::string& frame, Picture& picture);
