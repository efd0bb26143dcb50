// The terminal's answers to the graphics probe, and what they tell.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "../keydecoder.h"

// Asked when graphics mode is selected. The attributes come last: every
// terminal answers them, so their answer ends the wait for the others.
extern const char graphicsProbe[];
// Sent before the probe, only to terminals that may take an APC string as one.
extern const char kittyGraphicsQuery[];
enum { probeImageId = 31 };

// The answers come whole, as the key decoder reads them out of the input:
// a reader says whether the sequence is its answer.

// Primary device attributes, CSI ? class ; attribute ... c. Attribute 4 is
// sixel graphics; the first number is the device class, not an attribute.
struct DeviceAttributesReply {
    bool accepted;
    bool sixel;
};
DeviceAttributesReply readDeviceAttributes(const ControlSequence& sequence);

// APC G i=id ; message ST: "OK" where the kitty graphics protocol works.
struct KittyGraphicsReply {
    bool accepted;
    uint32_t imageId;
    bool ok;
};
// The string's bytes, from its ESC to the end of its ST.
KittyGraphicsReply readKittyGraphicsReply(const char* bytes, size_t count);

// CSI 6 ; height ; width t (one cell) or CSI 4 ; height ; width t (the
// text area), in pixels.
enum PixelSizeKind { textAreaPixels = 4, cellPixels = 6 };
struct PixelSizeReply {
    bool accepted;
    int kind;
    int height, width;
};
PixelSizeReply readPixelSize(const ControlSequence& sequence);
