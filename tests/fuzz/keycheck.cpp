// The terminal input decoder over arbitrary bytes: every call either uses up
// at least one byte or keeps the rest for more input, after a pause nothing
// waits any longer, input cut anywhere between reads decodes as it does
// when it arrives whole, and no key comes out of a string or a control
// sequence (a terminal's reply), however it arrives.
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
    bool dropped = d.kind == inputNone || d.kind == inputSequence || d.kind == inputUnfinished;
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

// Decodes what has arrived, as the launcher does after each read, the rest
// of a sequence cut short passed over; the bytes left over wait in 'kept'
// for the next read.
struct Reader {
    std::string kept;
    SkipState skipping = notSkipping;
    std::vector<std::string> decoded;
};

// A pause ends what could still grow; a silence, longer, also ends the
// passing over of a cut sequence's rest.
enum Wait { noPause, pause, silence };

void decodeArrived(Reader& reader, Wait wait) {
    bool pauseSeen = wait != noPause;
    size_t at = 0;
    while (at < reader.kept.size()) {
        // An exact copy, so that a read past the end is seen.
        std::vector<char> rest(reader.kept.begin() + static_cast<long>(at), reader.kept.end());
        if (reader.skipping != notSkipping) {
            size_t skipped = skipSequenceRest(rest.data(), rest.size(), reader.skipping);
            if (skipped > rest.size()) fail("passed over more than there was", std::to_string(skipped));
            // Stuck on an ESC that may begin ST: a long silence ends the passing over.
            if (skipped == 0 && reader.skipping != notSkipping) {
                if (wait != silence) break;
                reader.skipping = notSkipping;
            }
            at += skipped;
            continue;
        }
        DecodedInput d = decodeInput(rest.data(), rest.size(), builtInKeySequences, builtInKeySequenceCount,
                                     pauseSeen);
        checkOne(d, rest.size(), pauseSeen);
        checkMouseCell(d, rest.data(), describe(d));
        if (d.outcome == inputNeedsMore) break;
        at += d.length;
        if (d.kind == inputUnfinished) reader.skipping = d.rest;
        if (d.kind == inputKey || d.kind == inputMouse) reader.decoded.push_back(describe(d));
    }
    reader.kept.erase(0, at);
}

void arrive(Reader& reader, const std::string& bytes, Wait after) {
    reader.kept += bytes;
    decodeArrived(reader, noPause);
    if (after != noPause) decodeArrived(reader, after);
}

std::string listed(const std::vector<std::string>& decoded) {
    std::string text;
    for (const std::string& d : decoded) text += "[" + d + "] ";
    return text;
}

// A string or control sequence as a terminal sends it, made from the bytes:
// OSC, DCS, APC, PM or SOS ended by ST or BEL; CSI with parameters,
// intermediates and a final byte; ESC with intermediates and a final byte.
std::string terminalSequence(const unsigned char* data, size_t size) {
    static const char introducers[] = {']', 'P', '_', '^', 'X'};
    unsigned kind = size > 0 ? data[0] % 7 : 0;
    std::string sequence = "\x1b";
    if (kind < 5) {
        sequence += introducers[kind];
        for (size_t i = 1; i + 1 < size; ++i)
            if (data[i] != 0x1b && data[i] != 0x07) sequence += static_cast<char>(data[i]);
        sequence += size > 1 && data[size - 1] % 2 ? "\x07" : "\x1b\\";
        return sequence;
    }
    if (kind == 5) sequence += '[';
    for (size_t i = 1; i + 1 < size; ++i) {
        unsigned char c = data[i];
        if (kind == 5) sequence += static_cast<char>(0x20 + c % 0x20);  // parameters and intermediates
        if (kind == 6) sequence += static_cast<char>(0x20 + c % 0x10);  // intermediates
    }
    if (kind == 6 && sequence.size() == 1) sequence += ' ';
    unsigned char last = size > 1 ? data[size - 1] : 0;
    sequence += static_cast<char>(kind == 5 ? 0x40 + last % 0x3F : 0x30 + last % 0x4F);
    return sequence;
}

bool isTableKey(const std::string& bytes) {
    for (size_t i = 0; i < builtInKeySequenceCount; ++i)
        if (bytes == builtInKeySequences[i].bytes) return true;
    return false;
}

// Where a sequence is cut: everywhere in a short one, near its ends and in
// its middle in a long one (the decoder's cost is in its ends).
std::vector<size_t> cutsOf(size_t size) {
    std::vector<size_t> cuts;
    for (size_t cut = 0; cut <= size; ++cut)
        if (size <= 24 || cut <= 12 || cut + 12 >= size || cut == size / 2) cuts.push_back(cut);
    return cuts;
}

// Whole, a byte at a time or cut by a pause, after input of any kind: the
// sequence gives nothing, or one key of the table or one mouse report that
// is the whole of it.
void checkNoKeyFromSequence(const std::string& before, const std::string& sequence) {
    std::string what = "\"" + shown(sequence.data(), sequence.size()) + "\"";
    Reader alone;
    arrive(alone, sequence, silence);
    const std::vector<std::string>& allowed = alone.decoded;
    bool asOne = allowed.size() == 1 && (isTableKey(sequence) || allowed[0].rfind("mouse", 0) == 0);
    if (!allowed.empty() && !asOne) fail("a key came out of a string or control sequence", what + " gave " + listed(allowed));
    for (size_t cut : cutsOf(sequence.size())) {
        Reader reader;
        arrive(reader, before, silence);
        size_t ahead = reader.decoded.size();
        bool paused = cut >= 2 && cut < sequence.size();  // a lone ESC before a pause is the Escape key
        arrive(reader, sequence.substr(0, cut), paused ? pause : noPause);
        arrive(reader, sequence.substr(cut), silence);
        std::vector<std::string> got(reader.decoded.begin() + static_cast<long>(ahead), reader.decoded.end());
        if (paused ? !got.empty() : got != allowed)
            fail("a sequence arriving in two parts gave keys",
                 what + " cut at " + std::to_string(cut) + (paused ? " by a pause" : "") + " gave " + listed(got));
    }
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

    Reader whole;
    arrive(whole, input, silence);
    if (!whole.kept.empty()) fail("bytes left after a pause", shown(whole.kept.data(), whole.kept.size()));

    Reader byByte;
    for (char c : input) arrive(byByte, std::string(1, c), noPause);
    arrive(byByte, "", silence);
    if (byByte.decoded != whole.decoded)
        fail("input arriving a byte at a time decodes differently",
             listed(whole.decoded) + "\n  byte by byte: " + listed(byByte.decoded));

    size_t split = size > 0 ? data[0] % (size + 1) : 0;
    std::string before = split > 1 ? input.substr(1, split - 1) : std::string();
    checkNoKeyFromSequence(before, terminalSequence(data + split, size - split));
    return 0;
}
