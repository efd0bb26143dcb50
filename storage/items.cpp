#include "items.h"
#include "../platform/platform.h"
#include "../platform/common/words.h"

enum { endOfData = -1, ctrlZ = 0x1A, quote = '"', comma = ',', cr = '\r', lf = '\n', tab = '\t' };

enum { blockSize = 512 };

// The slot's bytes a block at a time, so that the items grow by runs of
// bytes; a Ctrl-Z ends the data for good, and nothing after it is read.
struct ItemSource {
    char block[blockSize];
    size_t at, end;
    bool ended;
    bool loneLineFeed;  // a line ended without its CR: the likely cause of too few items
};

static bool bytesLeft(ItemSource& source) {
    if (source.at < source.end) return true;
    if (source.ended) return false;
    source.at = 0;
    source.end = readFileBlock(source.block, blockSize);
    source.ended = source.end == 0;
    return !source.ended;
}

// A Ctrl-Z is the end: the block is cut there and no further one is read.
static int nextByte(ItemSource& source) {
    if (!bytesLeft(source)) return endOfData;
    if (source.block[source.at] == ctrlZ) {
        source.end = source.at;
        source.ended = true;
        return endOfData;
    }
    return static_cast<unsigned char>(source.block[source.at++]);
}

// Only ever the byte that nextByte has just given.
static void keepUnread(ItemSource& source, int byte) {
    if (byte != endOfData) --source.at;
}

// The block's bytes up to the first stop, NUL or Ctrl-Z, appended; true
// when there were any. The stop is left unread.
static bool appendRun(ItemSource& source, Text& to, char stop, char stop2, char stop3) {
    const char* start = source.block + source.at;
    const char* end = source.block + source.end;
    const char* at = start;
    // The stops are all below the letters: most words hold none of them.
    unsigned highest = ctrlZ;
    if (static_cast<unsigned char>(stop) > highest) highest = static_cast<unsigned char>(stop);
    if (static_cast<unsigned char>(stop2) > highest) highest = static_cast<unsigned char>(stop2);
    if (static_cast<unsigned char>(stop3) > highest) highest = static_cast<unsigned char>(stop3);
    while (at < end) {
        while (static_cast<size_t>(end - at) >= sizeof(Word) && !holdsByteBelow(wordAt(at), highest + 1))
            at += sizeof(Word);
        const char* wordEnd = static_cast<size_t>(end - at) >= sizeof(Word) ? at + sizeof(Word) : end;
        for (; at < wordEnd; ++at)
            if (*at == stop || *at == stop2 || *at == stop3 || *at == 0 || *at == ctrlZ) break;
        if (at < wordEnd) break;
    }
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
        int stop = nextByte(source);
        if (stop == quote || stop == endOfData) break;  // else a NUL, dropped
    }
    int byte = nextByte(source);
    while (byte == ' ') byte = nextByte(source);
    if (byte == cr)
        consumeLineEnd(source);
    else if (byte != comma)
        keepUnread(source, byte);
    if (byte == lf) source.loneLineFeed = true;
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
        if (afterLineFeed) source.loneLineFeed = true;
    }
    return cutUnquoted(collected);
}

// The system's files hold at most 18 items; a count without a division,
// which 16-bit code pays dearly for.
static void appendCount(Text& text, int n) {
    char tens = '0';
    for (; n >= 10; n -= 10) ++tens;
    if (tens != '0') appendByte(text, tens);
    appendByte(text, static_cast<char>('0' + n));
}

// "17 items, 18 needed", unless a line end without its CR explains it.
[[noreturn]] static void tooFewItems(const ItemSource& source, int found, int needed) {
    if (source.loneLineFeed) runtimeError("lines end in LF alone; every line must end in CR LF", fileInSlot());
    Text cause;
    appendCount(cause, found);
    appendZeroEnded(cause, found == 1 ? " item, " : " items, ");
    appendCount(cause, needed);
    appendBytes(cause, " needed", 8);
    runtimeError(cause.bytes, fileInSlot());
}

void readItems(int count, Text* items) {
    static ItemSource source;  // a block is too large for the DOS stack
    source.at = source.end = 0;
    source.ended = false;
    source.loneLineFeed = false;
    for (int i = 0; i < count; ++i) {
        int byte = nextByte(source);
        while (byte == ' ') byte = nextByte(source);
        if (byte == endOfData) tooFewItems(source, i, count);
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
