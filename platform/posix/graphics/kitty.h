// The frame buffer as one image of the kitty graphics protocol, shown over
// the 80 x 25 cells from the top-left cell: a PNG of one palette index a
// pixel, in base64, sent in chunks of 4096 characters. The first frame is
// the whole image; a later one edits that image where the frame differs from
// the one shown: one rectangle over the changed pixels, the unchanged ones in
// it transparent, so that they keep what the image holds.
#pragma once
#include <stdint.h>

#include "../../common/text.h"
#include "scaling.h"

enum { kittyChunkLength = 4096 };

// The whole image; sending it again with the same id replaces the image and
// its placement.
void encodeKittyFrame(const FramePixels& frame, const ImageScale& scale, uint32_t imageId, Text& out);
// What differs from 'shown' (the frame the image now holds), as an edit of
// the image, or as the whole image where most of it changed or 'shown' is
// not known (unknownPixel everywhere); nothing where nothing changed.
void encodeKittyChanges(const FramePixels& frame, const FramePixels& shown, const ImageScale& scale,
                        uint32_t imageId, Text& out);
// Removes the image and frees its data in the terminal, for the return to text.
void encodeKittyDelete(uint32_t imageId, Text& out);
