// The frame buffer as one image of the kitty graphics protocol: 24-bit RGB
// in base64, sent in chunks of 4096 characters, shown over the 80 x 25 cells
// from the top-left cell. Sending it again with the same image id replaces
// the image and its placement, so each frame takes the last one's place.
#pragma once
#include <stdint.h>

#include "../../common/text.h"
#include "scaling.h"

enum { kittyChunkLength = 4096 };

void encodeKittyFrame(const FramePixels& frame, const ImageScale& scale, uint32_t imageId, Text& out);
// Removes the image and frees its data in the terminal, for the return to text.
void encodeKittyDelete(uint32_t imageId, Text& out);
