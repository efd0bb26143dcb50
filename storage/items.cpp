#include "items.h"
#include "../platform/platform.h"

enum { endOfData = -1, ctrlZ = 0x1A, quote = '"', comma = ',', cr = '\r', lf = '\n', tab = '\t' };

// One byte of look-ahead over the slot; a Ctrl-Z ends the data for good.
struct ItemSource {
    int pending;
    bool hasPending;
    bool ended;
};

static int nextByte(ItemSource& source) {
    if (source.hasPending) {
        source.hasPending = false;
        return source.pending;
    }
    if (source.ended) return endOfData;
    int byte = readFileByte();
    if (byte == endOfData || byte == ctrlZ) {
        source.ended = true;
        return endOfData;
    }
    return byte;
}

static void keepUnread(ItemSource& source, int byte) {
    if (byte == endOfData) return;
    source.pending = byte;
    source.hasPending = true;
}

static void consumeLineEnd(ItemSource& source) {
    int next = nextByte(source);
    if (next != lf) keepUnread(source, next);
}

static Text quotedItem(ItemSource& source) {
    Text value;
    for (int byte = nextByte(source); byte != endOfData && byte != quote; byte = nextByte(source))
        if (byte != 0) appendByte(value, static_cast<char>(byte));
    int byte = nextByte(source);
    while (byte == ' ') byte = nextByte(source);
    if (byte == cr)
        consumeLineEnd(source);
    else if (byte != comma)
        keepUnread(source, byte);
    return value;
}

// Leading blanks go; a quote left in front then quotes the value, else
// trailing spaces (not tabs) go.
static Text cutUnquoted(const Text& collected) {
    size_t start = 0;
    while (start < collected.length && (collected.bytes[start] == ' ' || collected.bytes[start] == tab)) ++start;
    if (start < collected.length && collected.bytes[start] == quote) {
        size_t end = start + 1;
        while (end < collected.length && collected.bytes[end] != quote) ++end;
        return Text(collected.bytes + start + 1, end - start - 1);
    }
    size_t end = collected.length;
    while (end > start && collected.bytes[end - 1] == ' ') --end;
    return Text(collected.bytes + start, end - start);
}

static Text unquotedItem(ItemSource& source, int byte) {
    Text collected;
    bool afterLineFeed = false;
    for (;; byte = nextByte(source)) {
        if (byte == endOfData || byte == comma) break;
        if (byte == cr && !afterLineFeed) {
            consumeLineEnd(source);
            break;
        }
        bool dropped = byte == 0 || byte == lf || byte == cr;
        afterLineFeed = byte == lf;
        if (!dropped) appendByte(collected, static_cast<char>(byte));
    }
    return cutUnquoted(collected);
}

void readItems(int count, Text* items) {
    ItemSource source{0, false, false};
    for (int i = 0; i < count; ++i) {
        int byte = nextByte(source);
        while (byte == ' ') byte = nextByte(source);
        if (byte == endOfData) runtimeError();
        items[i] = byte == quote ? quotedItem(source) : unquotedItem(source, byte);
    }
}

Text storableItem(const Text& item) {
    Text stored;
    for (size_t i = 0; i < item.length; ++i) {
        char byte = item.bytes[i];
        if (byte == 0 || byte == ctrlZ) continue;
        appendByte(stored, byte == quote ? '\'' : byte);
    }
    return stored;
}

void writeItems(const Text* items, int count) {
    Text line;
    for (int i = 0; i < count; ++i) {
        if (i > 0) appendByte(line, comma);
        appendByte(line, quote);
        appendText(line, storableItem(items[i]));
        appendByte(line, quote);
    }
    appendBytes(line, "\r\n", 2);
    writeFileBytes(line.bytes, line.length);
}
