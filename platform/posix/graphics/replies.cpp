#include "replies.h"

const char kittyGraphicsQuery[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";  // a one-pixel image, checked and not kept

const char graphicsProbe[] =
    "\x1b[16t"      // the cell size in pixels
    "\x1b[14t"      // the text area in pixels, where the cell size is not told
    "\x1b[?2;1;0S"  // the largest sixel image
    "\x1b[c";

namespace {

const char escape = 0x1b;

// A plain control sequence with this marker and final byte.
bool answerOf(const ControlSequence& sequence, char marker, char final) {
    return sequence.plain && sequence.marker == marker && sequence.final == final;
}

}  // namespace

DeviceAttributesReply readDeviceAttributes(const ControlSequence& sequence) {
    DeviceAttributesReply reply{answerOf(sequence, '?', 'c'), false};
    if (!reply.accepted) return reply;
    for (int i = 1; i < sequence.numberCount; ++i) reply.sixel |= sequence.numbers[i] == 4;
    return reply;
}

PixelSizeReply readPixelSize(const ControlSequence& sequence) {
    PixelSizeReply reply{answerOf(sequence, 0, 't'), 0, 0, 0};
    int kind = sequence.numbers[0];
    if (sequence.numberCount != 3 || (kind != cellPixels && kind != textAreaPixels)) reply.accepted = false;
    if (!reply.accepted) return reply;
    reply.kind = kind;
    reply.height = sequence.numbers[1];
    reply.width = sequence.numbers[2];
    return reply;
}

// The keys before ';' are read for the image id alone; the answer ends at ST.
KittyGraphicsReply readKittyGraphicsReply(const char* bytes, size_t count) {
    KittyGraphicsReply reply{false, 0, false};
    if (count < 5 || bytes[0] != escape || bytes[1] != '_' || bytes[2] != 'G') return reply;
    if (bytes[count - 2] != escape || bytes[count - 1] != '\\') return reply;
    size_t end = count - 2, keyStart = 3, messageStart = 0;
    for (size_t at = 3; at < end; ++at) {
        if (messageStart != 0) continue;
        if (bytes[at] == ';') {
            messageStart = at + 1;
        } else if (bytes[at] == ',') {
            keyStart = at + 1;
        } else if (bytes[at] >= '0' && bytes[at] <= '9' && at >= keyStart + 2 && bytes[keyStart] == 'i' &&
                   bytes[keyStart + 1] == '=') {
            uint32_t id = reply.imageId * 10 + static_cast<uint32_t>(bytes[at] - '0');
            reply.imageId = id > 0xFFFFFFFu ? 0xFFFFFFFu : id;
        }
    }
    reply.accepted = true;
    reply.ok = messageStart != 0 && end - messageStart == 2 && bytes[messageStart] == 'O' && bytes[messageStart + 1] == 'K';
    return reply;
}
