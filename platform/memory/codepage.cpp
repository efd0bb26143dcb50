// Code page 437 and Unicode: the glyph of every byte, as the PC's
// character generator draws it (the control range included, so that no
// byte of a text ever reaches a terminal as a control code).
#include "codepage.h"
#include "../common/words.h"

const uint16_t codePage437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

int utf8SequenceLength(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

// The code point of a well-formed sequence at bytes[at], or -1.
static int32_t decodeSequence(const char* bytes, size_t count, size_t at, int length) {
    if (at + static_cast<size_t>(length) > count) return -1;
    uint8_t lead = static_cast<uint8_t>(bytes[at]);
    int32_t point = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        uint8_t next = static_cast<uint8_t>(bytes[at + i]);
        if ((next & 0xC0) != 0x80) return -1;
        point = point << 6 | (next & 0x3F);
    }
    static const int32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return -1;
    return point;
}

uint8_t glyphForCodePoint(int32_t point) {
    if (point >= 0x20 && point < 0x7F) return static_cast<uint8_t>(point);
    for (int b = 0; b < 256; ++b)
        if (codePage437[b] == point) return static_cast<uint8_t>(b);
    return '?';
}

// The bytes of the run of ASCII at 'at': its own glyphs, taken a word at a
// time, as long names are mostly that.
static size_t asciiRun(const Text& text, size_t at) {
    size_t run = at;
    while (text.length - run >= sizeof(Word) && !holdsNonAscii(wordAt(text.bytes + run))) run += sizeof(Word);
    while (run < text.length && static_cast<uint8_t>(text.bytes[run]) < 0x80) ++run;
    return run - at;
}

Text utf8ToCodePage437(const Text& text) {
    Text glyphs;
    reserveText(glyphs, text.length);  // a glyph is never more than its bytes
    size_t at = 0;
    while (at < text.length) {
        size_t run = asciiRun(text, at);
        if (run > 0) {
            appendBytes(glyphs, text.bytes + at, run);
            at += run;
            continue;
        }
        uint8_t lead = static_cast<uint8_t>(text.bytes[at]);
        int length = utf8SequenceLength(lead);
        int32_t point = length > 1 ? decodeSequence(text.bytes, text.length, at, length) : -1;
        if (point < 0) {
            appendByte(glyphs, static_cast<char>(lead));
            ++at;
        } else {
            appendByte(glyphs, static_cast<char>(glyphForCodePoint(point)));
            at += static_cast<size_t>(length);
        }
    }
    return glyphs;
}

GlyphSpan codePage437Span(const Text& text, size_t at, size_t most) {
    GlyphSpan span = {at, 0};
    while (span.glyphs < most && span.end < text.length) {
        size_t run = asciiRun(text, span.end);
        if (run > 0) {
            size_t step = run < most - span.glyphs ? run : most - span.glyphs;
            span.end += step;
            span.glyphs += step;
            continue;
        }
        span.end += utf8CharacterLength(text.bytes, text.length, span.end);
        ++span.glyphs;
    }
    return span;
}

size_t encodeUtf8(int32_t point, char* out) {
    if (point < 0x80) { out[0] = static_cast<char>(point); return 1; }
    if (point < 0x800) {
        out[0] = static_cast<char>(0xC0 | point >> 6);
        out[1] = static_cast<char>(0x80 | (point & 0x3F));
        return 2;
    }
    if (point < 0x10000) {
        out[0] = static_cast<char>(0xE0 | point >> 12);
        out[1] = static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (point & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | point >> 18);
    out[1] = static_cast<char>(0x80 | (point >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (point >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (point & 0x3F));
    return 4;
}

size_t utf8CharacterLength(const char* bytes, size_t count, size_t at) {
    int length = utf8SequenceLength(static_cast<uint8_t>(bytes[at]));
    if (length > 1 && decodeSequence(bytes, count, at, length) >= 0) return static_cast<size_t>(length);
    return 1;
}
