#include "items.h"
#include "../platform/platform.h"

enum { endOfData = -1, ctrlZ = 0x1A, quote = '"', comma = ',', cr = '\r', lf = '\n', tab = '\t' };

enum { blockSize = 512 };

// The slot's bytes a block at a time, so that the items grow by runs of
// bytes; a Ctrl-Z ends the data for good, and nothing after it is read.
struct ItemSource {
    char block[blockSize];
    size_t at, end;
    bool ended;
};

static bool bytesLeft(ItemSource& source) {
    if (source.at < source.end) return true;
    if (source.ended) return false;
    size_t got = readFileBlock(source.block, blockSize);
    for (size_t i = 0; i < got; ++i)
        if (source.block[i] == ctrlZ) {
            got = i;
            source.ended = true;
        }
    if (got == 0) source.ended = true;
    source.at = 0;
    source.end = got;
    return got > 0;
}

static int nextByte(ItemSource& source) {
    if (!bytesLeft(source)) return endOfData;
    return static_cast<unsigned char>(source.block[source.at++]);
}

// Only ever the byte that nextByte has just given.
static void keepUnread(ItemSource& source, int byte) {
    if (byte != endOfData) --source.at;
}

// The block's bytes up to the first stop or NUL, appended; true when there
// were any. The stop is left unread.
static bool appendRun(ItemSource& source, Text& to, char stop, char stop2, char stop3) {
    const char* start = source.block + source.at;
    const char* end = source.block + source.end;
    const char* at = start;
    while (at < end && *at != stop && *at != stop2 && *at != stop3 && *at != 0) ++at;
    if (at == start) return false;
    appendBytes(to, start, static_cast<size_t>(at - start));
    source.at += static_cast<size_t>(at - start);
    return true;
}

static void consumeLineEnd(ItemSource& source) {
    int next = nextByte(source);
    if (next != lf) keepUnread(source, next);
}

static Text quotedItem(ItemSource& source) {
    Text value;
    while (bytesLeft(source)) {
        appendRun(source, value, quote, quote, quote);
        if (source.at == source.end) continue;
        if (source.block[source.at++] == quote) break;  // else a NUL, dropped
    }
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

// Ended by a comma or a CR, except a CR right after an LF, which is
// dropped like the LF; NULs are dropped too.
static Text unquotedItem(ItemSource& source) {
    Text collected;
    bool afterLineFeed = false;
    while (bytesLeft(source)) {
        if (appendRun(source, collected, comma, cr, lf)) afterLineFeed = false;
        if (source.at == source.end) continue;
        int byte = nextByte(source);
        if (byte == comma) break;
        if (byte == cr && !afterLineFeed) {
            consumeLineEnd(source);
            break;
        }
        afterLineFeed = byte == lf;
    }
    return cutUnquoted(collected);
}

void readItems(int count, Text* items) {
    static ItemSource source;  // a block is too large for the DOS stack
    source.at = source.end = 0;
    source.ended = false;
    for (int i = 0; i < count; ++i) {
        int byte = nextByte(source);
        while (byte == ' ') byte = nextByte(source);
        if (byte == endOfData) runtimeError();
        if (byte != quote) keepUnread(source, byte);
        items[i] = byte == quote ? quotedItem(source) : unquotedItem(source);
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
