// The terminal input decoder over arbitrary bytes: every call either uses up
// at least one byte or keeps the rest for more input, after a pause nothing
// waits any longer, and input cut anywhere between reads decodes as it does
// when it arrives whole.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/keydecoder.h"

namespace {

const unsigned char* checkedInput = nullptr;
size_t checkedSize = 0;

std::string shown(const char* bytes, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 32 && c < 127 && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            text += escape;
        }
    }
    return text;
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "decoder check failed: %s\n  %s\n  input: \"%s\"\n", what, detail.c_str(),
                 shown(reinterpret_cast<const char*>(checkedInput), checkedSize).c_str());
    std::abort();
}

// What the launcher gets out of the input, one entry a key or report.
std::string describe(const DecodedInput& d) {
    char text[64];
    if (d.kind == inputKey) return "key \"" + shown(d.key, d.keyLength) + "\"";
    if (d.kind == inputMouse) {
        std::snprintf(text, sizeof text, "mouse %d/%d at %d,%d", d.mouse.action, d.mouse.button, d.mouse.column,
                      d.mouse.row);
        return text;
    }
    return "nothing";
}

// The numbers of an SGR mouse report, ESC [ < b ; column ; row M.
bool sgrNumbers(const char* bytes, size_t length, long numbers[3]) {
    if (length < 4 || std::memcmp(bytes, "\x1b[<", 3) != 0) return false;
    int at = 0;
    numbers[0] = numbers[1] = numbers[2] = 0;
    for (size_t i = 3; i + 1 < length; ++i) {
        char c = bytes[i];
        if (c == ';' && ++at > 2) return false;
        if (c >= '0' && c <= '9' && numbers[at] < 1000000) numbers[at] = numbers[at] * 10 + (c - '0');
    }
    return at == 2;
}

// A cell beyond the screen must stay beyond it, so that the driver's limits
// put the pointer at the edge: no number may wrap round onto the screen.
void checkMouseCell(const DecodedInput& d, const char* bytes, const std::string& what) {
    long numbers[3];
    if (d.kind != inputMouse || !sgrNumbers(bytes, d.length, numbers)) return;
    const int16_t cell[2] = {d.mouse.column, d.mouse.row};
    for (int i = 0; i < 2; ++i) {
        long sent = numbers[i + 1];
        if ((sent >= 1 && cell[i] < 1) || (sent >= 80 && cell[i] < 80))
            fail("a mouse report's number wrapped round", what + ", sent " + std::to_string(sent));
    }
}

void checkOne(const DecodedInput& d, size_t available, bool pauseSeen) {
    std::string what = describe(d) + " from " + std::to_string(available) + " bytes";
    if (d.outcome == inputNeedsMore) {
        if (pauseSeen) fail("still waiting for more after a pause", what);
        if (d.length != 0 || d.kind != inputNone) fail("waiting for more, yet something was used", what);
        return;
    }
    if (d.outcome != inputAccepted && d.outcome != inputRejected) fail("an unknown outcome", what);
    if (d.length == 0 || d.length > available) fail("no progress, or more used than there was", what);
    bool dropped = d.kind == inputNone || d.kind == inputUnfinished;
    if (d.outcome == inputRejected && !dropped) fail("a rejected input still gave something", what);
    if (d.kind == inputUnfinished && d.outcome != inputRejected) fail("an unfinished sequence was accepted", what);
    if (d.outcome == inputAccepted && d.kind == inputNone) fail("accepted input gave nothing", what);
    if (d.kind == inputKey) {
        if (d.keyLength == 0 || d.keyLength > sizeof d.key) fail("a key of no or too many bytes", what);
        // Ctrl-@ comes as the NUL byte alone; any other key led by code 0 is extended.
        bool ctrlAt = d.keyLength == 1 && d.length == 1;
        if (d.key[0] == 0 && d.keyLength != 2 && !ctrlAt) fail("an extended key is not code 0 and a scan code", what);
    }
    if (d.kind == inputMouse) {
        if (d.mouse.action < mousePress || d.mouse.action > mouseWheel) fail("an unknown mouse action", what);
        int16_t b = d.mouse.button;
        if (b != 0 && b != 1 && b != 2 && b != 4) fail("a mouse button outside the driver's bits", what);
    }
}

// Decodes what has arrived, as the launcher does after each read; the bytes
// left over wait in 'kept' for the next read.
void decodeArrived(std::string& kept, bool pauseSeen, std::vector<std::string>& decoded) {
    size_t at = 0;
    while (at < kept.size()) {
        // An exact copy, so that a read past the end is seen.
        std::vector<char> rest(kept.begin() + static_cast<long>(at), kept.end());
        DecodedInput d = decodeInput(rest.data(), rest.size(), builtInKeySequences, builtInKeySequenceCount,
                                     pauseSeen);
        checkOne(d, rest.size(), pauseSeen);
        checkMouseCell(d, rest.data(), describe(d));
        if (d.outcome == inputNeedsMore) break;
        at += d.length;
        if (d.kind != inputNone) decoded.push_back(describe(d));
    }
    kept.erase(0, at);
}

std::string listed(const std::vector<std::string>& decoded) {
    std::string text;
    for (const std::string& d : decoded) text += "[" + d + "] ";
    return text;
}

}  // namespace

[[noreturn]] void runtimeError() { std::abort(); }

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    checkedInput = data;
    checkedSize = size;
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (size > 0) {
        std::vector<char> exact(input.begin(), input.end());
        checkOne(decodeInput(exact.data(), exact.size(), builtInKeySequences, builtInKeySequenceCount, false),
                 exact.size(), false);
    }

    std::vector<std::string> whole;
    std::string kept = input;
    decodeArrived(kept, false, whole);
    decodeArrived(kept, true, whole);
    if (!kept.empty()) fail("bytes left after a pause", shown(kept.data(), kept.size()));

    std::vector<std::string> byByte;
    kept.clear();
    for (char c : input) {
        kept += c;
        decodeArrived(kept, false, byByte);
    }
    decodeArrived(kept, true, byByte);
    if (byByte != whole)
        fail("input arriving a byte at a time decodes differently", listed(whole) + "\n  byte by byte: " + listed(byByte));
    return 0;
}
