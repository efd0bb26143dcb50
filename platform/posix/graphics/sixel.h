// The frame buffer as sixel images for the terminal, in sixel display mode:
// every image starts at the top-left pixel. Colour register n holds VGA
// colour n; zero bits are transparent, so an image paints only the pixels it
// is given and leaves the picture already shown under the others.
#pragma once
#include "../../common/text.h"
#include "scaling.h"

// One image of the pixels that differ from 'shown' (the frame the picture
// shows; unknownPixel everywhere where that is not known): the bands of six
// image rows above the first change are skipped, each with one byte, and the
// image ends with the last band that changed; a band holds only the colours
// of its changed pixels, each with only those pixels. Nothing when no pixel
// changed.
void encodeSixelChanges(const FramePixels& frame, const FramePixels& shown, const ImageScale& scale, Text& out);
