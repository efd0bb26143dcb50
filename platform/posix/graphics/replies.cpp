#include "replies.h"

const char kittyGraphicsQuery[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";  // a one-pixel image, checked and not kept

const char graphicsProbe[] =
    "\x1b[16t"      // the cell size in pixels
    "\x1b[14t"      // the text area in pixels, where the cell size is not told
    "\x1b[?2;1;0S"  // the largest sixel image
    "\x1b[c";

namespace {

enum { maxParameters = 64, largestValue = 99999 };
const char escape = 0x1b;

struct ControlSequence {
    ReplyScan scan;
    char marker;  // '?' and the like before the numbers; 0 for none
    bool markerKnown;
    int parameters[maxParameters];  // an empty one is 0
    int parameterCount;
    char final;
};

ReplyScan scanned(ReplyStatus status, size_t length) { return ReplyScan{status, length}; }

// CSI [marker] numbers separated by ';' and a final byte; anything else in
// it (sub-parameters, intermediates, controls) is none of the answers read here.
ControlSequence readControlSequence(const char* bytes, size_t count) {
    ControlSequence sequence{scanned(replyIncomplete, 0), 0, false, {}, 0, 0};
    if (count >= 1 && bytes[0] != escape) sequence.scan.status = replyRejected;
    if (count >= 2 && bytes[1] != '[') sequence.scan.status = replyRejected;
    if (count < 3 || sequence.scan.status == replyRejected) return sequence;
    size_t at = 2;
    if (bytes[at] >= '<' && bytes[at] <= '?') sequence.marker = bytes[at++];
    sequence.markerKnown = true;
    int value = 0;
    for (; at < count; ++at) {
        char c = bytes[at];
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            if (value > largestValue) value = largestValue;
        } else if (c == ';' || (c >= 0x40 && c <= 0x7e)) {
            if (sequence.parameterCount == maxParameters) break;
            sequence.parameters[sequence.parameterCount++] = value;
            value = 0;
            if (c == ';') continue;
            sequence.final = c;
            sequence.scan = scanned(replyAccepted, at + 1);
            return sequence;
        } else {
            break;
        }
    }
    if (at < count) sequence.scan.status = replyRejected;
    return sequence;
}

// An answer still coming is rejected as soon as its marker shows it is another.
ReplyStatus statusFor(const ControlSequence& sequence, char marker, char final) {
    if (sequence.scan.status == replyIncomplete)
        return sequence.markerKnown && sequence.marker != marker ? replyRejected : replyIncomplete;
    if (sequence.scan.status == replyRejected || sequence.marker != marker || sequence.final != final)
        return replyRejected;
    return replyAccepted;
}

ReplyScan finalScan(const ControlSequence& sequence, ReplyStatus status) {
    return scanned(status, status == replyAccepted ? sequence.scan.length : 0);
}

bool startsWith(const char* bytes, size_t count, const char* prefix, size_t length) {
    for (size_t i = 0; i < length && i < count; ++i)
        if (bytes[i] != prefix[i]) return false;
    return true;
}

}  // namespace

DeviceAttributesReply readDeviceAttributes(const char* bytes, size_t count) {
    ControlSequence sequence = readControlSequence(bytes, count);
    ReplyStatus status = statusFor(sequence, '?', 'c');
    DeviceAttributesReply reply{finalScan(sequence, status), false};
    if (status != replyAccepted) return reply;
    for (int i = 1; i < sequence.parameterCount; ++i) reply.sixel |= sequence.parameters[i] == 4;
    return reply;
}

GraphicsAttributeReply readGraphicsAttribute(const char* bytes, size_t count) {
    ControlSequence sequence = readControlSequence(bytes, count);
    ReplyStatus status = statusFor(sequence, '?', 'S');
    if (status == replyAccepted && (sequence.parameterCount < 3 || sequence.parameterCount > 4))
        status = replyRejected;
    GraphicsAttributeReply reply{finalScan(sequence, status), 0, 0, {0, 0}, 0};
    if (status != replyAccepted) return reply;
    reply.item = sequence.parameters[0];
    reply.status = sequence.parameters[1];
    reply.valueCount = sequence.parameterCount - 2;
    for (int i = 0; i < reply.valueCount; ++i) reply.values[i] = sequence.parameters[2 + i];
    return reply;
}

PixelSizeReply readPixelSize(const char* bytes, size_t count) {
    ControlSequence sequence = readControlSequence(bytes, count);
    ReplyStatus status = statusFor(sequence, 0, 't');
    if (status == replyAccepted && (sequence.parameterCount != 3 ||
                                    (sequence.parameters[0] != cellPixels && sequence.parameters[0] != textAreaPixels)))
        status = replyRejected;
    PixelSizeReply reply{finalScan(sequence, status), 0, 0, 0};
    if (status != replyAccepted) return reply;
    reply.kind = sequence.parameters[0];
    reply.height = sequence.parameters[1];
    reply.width = sequence.parameters[2];
    return reply;
}

// The keys before ';' are read for the image id alone; the answer ends at ST.
KittyGraphicsReply readKittyGraphicsReply(const char* bytes, size_t count) {
    KittyGraphicsReply reply{scanned(replyIncomplete, 0), 0, false};
    if (!startsWith(bytes, count, "\x1b_G", 3)) {
        reply.scan.status = replyRejected;
        return reply;
    }
    size_t at = 3, keyStart = 3, messageStart = 0;
    for (; at < count && bytes[at] != escape; ++at) {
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
    if (at + 1 >= count) return reply;
    if (bytes[at + 1] != '\\') {
        reply.scan.status = replyRejected;
        return reply;
    }
    reply.scan = scanned(replyAccepted, at + 2);
    reply.ok = messageStart != 0 && at - messageStart == 2 && bytes[messageStart] == 'O' && bytes[messageStart + 1] == 'K';
    return reply;
}
