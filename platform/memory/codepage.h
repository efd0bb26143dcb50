// Code page 437 glyphs as Unicode, and UTF-8 texts in code page 437 form.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "../common/cells.h"

extern const uint16_t codePage437[256];

// Valid UTF-8 characters become their glyph ('?' where code page 437 has
// none); every other byte stands for itself.
Text utf8ToCodePage437(const Text& text);
// The glyphs utf8ToCodePage437 makes of a text's bytes from 'at' on, at
// most 'most' of them, counted without being made, and the byte after them.
GlyphSpan codePage437Span(const Text& text, size_t at, size_t most);
uint8_t glyphForCodePoint(int32_t point);
size_t encodeUtf8(int32_t point, char* out);  // at most 4 bytes
// Bytes of the character at 'at': a whole valid UTF-8 sequence, else 1.
size_t utf8CharacterLength(const char* bytes, size_t count, size_t at);
// The bytes a UTF-8 sequence with this lead byte has: 2 to 4, else 1.
int utf8SequenceLength(uint8_t lead);
