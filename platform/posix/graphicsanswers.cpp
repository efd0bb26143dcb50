#include "graphicsanswers.h"

#include <string.h>

GraphicsAnswers graphicsAnswers;

bool probeAnswersAwaited() { return graphicsAnswers.asked && !graphicsAnswers.complete; }

void takeProbeAnswer(const DecodedInput& decoded, const char* bytes) {
    if (decoded.sequence.final == 0) {
        static const char tmuxVersion[] = ">|tmux";
        for (size_t at = 0; at + sizeof tmuxVersion - 1 <= decoded.length && at < 3; ++at)
            if (memcmp(bytes + at, tmuxVersion, sizeof tmuxVersion - 1) == 0) graphicsAnswers.tmuxVersion = true;
        KittyGraphicsReply kitty = readKittyGraphicsReply(bytes, decoded.length);
        if (kitty.accepted) graphicsAnswers.kitty = kitty.ok && kitty.imageId == probeImageId;
        return;
    }
    DeviceAttributesReply attributes = readDeviceAttributes(decoded.sequence);
    if (attributes.accepted) {
        graphicsAnswers.sixel = attributes.sixel;
        graphicsAnswers.complete = true;
    }
    PixelSizeReply size = readPixelSize(decoded.sequence);
    if (!size.accepted) return;
    if (size.kind == cellPixels) {
        graphicsAnswers.cellWidth = size.width;
        graphicsAnswers.cellHeight = size.height;
    } else {
        graphicsAnswers.areaWidth = size.width;
        graphicsAnswers.areaHeight = size.height;
    }
}
