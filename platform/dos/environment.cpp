#include "environment.h"
#include "segments.h"

enum : uint16_t { longestEnvironment = 32768 };

static Text textAt(uint16_t at) {
    Text text;
    for (; at < longestEnvironment && farByte(at) != 0; ++at) appendByte(text, static_cast<char>(farByte(at)));
    return text;
}

// The offset behind the variable at `at` and its zero.
static uint16_t nextVariable(uint16_t at) {
    while (at < longestEnvironment && farByte(at) != 0) ++at;
    return static_cast<uint16_t>(at + 1);
}

// The offset of the byte behind the variables' closing zero, or 0.
static uint16_t variablesEnd() {
    uint16_t at = 0;
    while (at < longestEnvironment && farByte(at) != 0) at = nextVariable(at);
    return at < longestEnvironment ? static_cast<uint16_t>(at + 1) : 0;
}

Text environmentValue(const char* name) {
    if (pspEnvironment == 0) return Text();
    loadFs(pspEnvironment);
    for (uint16_t at = 0; at < longestEnvironment && farByte(at) != 0; at = nextVariable(at))
        if (farTextAt(at, name)) return textAt(static_cast<uint16_t>(at + zeroEndedLength(name)));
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
