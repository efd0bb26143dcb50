#include "environment.h"
#include "segments.h"

enum : uint16_t { longestEnvironment = 32768 };

static bool nameAt(uint16_t at, const char* name) {
    for (uint16_t i = 0; name[i] != 0; ++i)
        if (farByte(static_cast<uint16_t>(at + i)) != static_cast<uint8_t>(name[i])) return false;
    return true;
}

static uint16_t nameLength(const char* name) {
    uint16_t length = 0;
    while (name[length] != 0) ++length;
    return length;
}

static Text textAt(uint16_t at) {
    Text text;
    for (; at < longestEnvironment && farByte(at) != 0; ++at) appendByte(text, static_cast<char>(farByte(at)));
    return text;
}

// The offset of the byte behind the variables' closing zero, or 0.
static uint16_t variablesEnd() {
    uint16_t at = 0;
    while (at < longestEnvironment && farByte(at) != 0) {
        while (at < longestEnvironment && farByte(at) != 0) ++at;
        ++at;
    }
    return at < longestEnvironment ? static_cast<uint16_t>(at + 1) : 0;
}

Text environmentValue(const char* name) {
    if (pspEnvironment == 0) return Text();
    loadFs(pspEnvironment);
    for (uint16_t at = 0; at < longestEnvironment && farByte(at) != 0;) {
        if (nameAt(at, name)) return textAt(static_cast<uint16_t>(at + nameLength(name)));
        while (at < longestEnvironment && farByte(at) != 0) ++at;
        ++at;
    }
    return Text();
}

Text programFolder() {
    if (pspEnvironment == 0) return Text();
    loadFs(pspEnvironment);
    uint16_t end = variablesEnd();
    if (end == 0 || farWord(end) == 0) return Text();
    Text path = textAt(static_cast<uint16_t>(end + 2));
    size_t cut = path.length;
    while (cut > 0 && path.bytes[cut - 1] != '\\' && path.bytes[cut - 1] != ':') --cut;
    return Text(path.bytes, cut);
}
