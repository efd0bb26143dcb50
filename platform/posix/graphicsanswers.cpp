#include "graphicsanswers.h"

GraphicsAnswers graphicsAnswers;

bool probeAnswersAwaited() { return graphicsAnswers.asked && !graphicsAnswers.complete; }

static bool incomplete(const ReplyScan& scan) { return scan.status == replyIncomplete; }

ReplyScan takeProbeAnswer(const char* bytes, size_t count) {
    DeviceAttributesReply attributes = readDeviceAttributes(bytes, count);
    if (attributes.scan.status == replyAccepted) {
        graphicsAnswers.sixel = attributes.sixel;
        graphicsAnswers.complete = true;
        return attributes.scan;
    }
    KittyGraphicsReply kitty = readKittyGraphicsReply(bytes, count);
    if (kitty.scan.status == replyAccepted) {
        graphicsAnswers.kitty = kitty.ok && kitty.imageId == probeImageId;
        return kitty.scan;
    }
    PixelSizeReply size = readPixelSize(bytes, count);
    if (size.scan.status == replyAccepted) {
        if (size.kind == cellPixels) {
            graphicsAnswers.cellWidth = size.width;
            graphicsAnswers.cellHeight = size.height;
        } else {
            graphicsAnswers.areaWidth = size.width;
            graphicsAnswers.areaHeight = size.height;
        }
        return size.scan;
    }
    GraphicsAttributeReply attribute = readGraphicsAttribute(bytes, count);
    if (attribute.scan.status == replyAccepted) return attribute.scan;
    bool waiting = incomplete(attributes.scan) || incomplete(kitty.scan) || incomplete(size.scan) ||
                   incomplete(attribute.scan);
    return ReplyScan{waiting ? replyIncomplete : replyRejected, 0};
}
