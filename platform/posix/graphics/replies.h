// The terminal's answers to the graphics probe, read from the start of the
// bytes received so far. Each reader says whether the bytes begin with its
// answer (and how long it is), cannot begin with it, or may once more bytes
// have come; what no reader accepts is ordinary key input.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Asked when graphics mode is selected. The attributes come last: every
// terminal answers them, so their answer ends the wait for the others.
extern const char graphicsProbe[];
// Sent before the probe, only to terminals that may take an APC string as one.
extern const char kittyGraphicsQuery[];
enum { probeImageId = 31 };

enum ReplyStatus { replyRejected, replyIncomplete, replyAccepted };

struct ReplyScan {
    ReplyStatus status;
    size_t length;  // bytes of the answer, when accepted
};

// Primary device attributes, CSI ? class ; attribute ... c. Attribute 4 is
// sixel graphics; the first number is the device class, not an attribute.
struct DeviceAttributesReply {
    ReplyScan scan;
    bool sixel;
};
DeviceAttributesReply readDeviceAttributes(const char* bytes, size_t count);

// APC G i=id ; message ST: "OK" where the kitty graphics protocol works.
struct KittyGraphicsReply {
    ReplyScan scan;
    uint32_t imageId;
    bool ok;
};
KittyGraphicsReply readKittyGraphicsReply(const char* bytes, size_t count);

// XTSMGRAPHICS, CSI ? item ; status ; value [; value] S. Item 1 is the
// number of colour registers, item 2 the largest sixel image (width; height).
struct GraphicsAttributeReply {
    ReplyScan scan;
    int item, status;
    int values[2];
    int valueCount;
};
GraphicsAttributeReply readGraphicsAttribute(const char* bytes, size_t count);

// CSI 6 ; height ; width t (one cell) or CSI 4 ; height ; width t (the
// text area), in pixels.
enum PixelSizeKind { textAreaPixels = 4, cellPixels = 6 };
struct PixelSizeReply {
    ReplyScan scan;
    int kind;
    int height, width;
};
PixelSizeReply readPixelSize(const char* bytes, size_t count);
