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
#include "platform/posix/inputtiming.h"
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

// Decodes what has arrived, as the launcher does after each read, with
// the decoder's rules of time on a clock of its own; the bytes left over
// wait in 'kept' for the next read.
struct Reader {
    std::string kept;
    InputTiming timing;
    int64_t clock = 0;  // milliseconds; the last bytes arrived then
    std::vector<std::string> decoded;
    Reader(bool answerAwaited = false) {
        resetInputTiming(timing);
        timing.replyDue = answerAwaited ? 1000000 : 0;
    }
};

// A short pause is longer than a lone ESC waits, shorter than a sequence
// does; a pause ends what could still grow; a silence, longer, also ends
// the passing over of a cut sequence's rest.
enum Wait { noPause, shortPause, pause, silence };

void decodeArrived(Reader& reader, int64_t now) {
    bool pauseSeen = now - reader.clock >= sequencePause;
    size_t at = 0;
    while (at < reader.kept.size()) {
        // An exact copy, so that a read past the end is seen.
        std::vector<char> rest(reader.kept.begin() + static_cast<long>(at), reader.kept.end());
        bool skipping = reader.timing.skipping != notSkipping;
        DecodedInput d = decodeArrivedInput(reader.timing, rest.data(), rest.size(), reader.clock, now,
                                            builtInKeySequences, builtInKeySequenceCount);
        if (d.length > rest.size()) fail("used more than there was", std::to_string(d.length));
        if (!skipping && d.kind != inputNone) {
            checkOne(d, rest.size(), pauseSeen);
            checkMouseCell(d, rest.data(), describe(d));
        }
        if (d.outcome == inputNeedsMore) {
            if (now - reader.clock >= cutSequenceRest + sequencePause) fail("still waiting after a silence", describe(d));
            break;
        }
        at += d.length;
        if (d.kind == inputKey || d.kind == inputMouse) reader.decoded.push_back(describe(d));
    }
    reader.kept.erase(0, at);
}

void arrive(Reader& reader, const std::string& bytes, Wait after) {
    static const int64_t waits[] = {0, (escapePause + sequencePause) / 2, sequencePause, cutSequenceRest + sequencePause};
    reader.kept += bytes;
    decodeArrived(reader, reader.clock);
    if (after == noPause) return;
    decodeArrived(reader, reader.clock + waits[after]);
    reader.clock += waits[after];
}

std::string listed(const std::vector<std::string>& decoded) {
    std::string text;
    for (const std::string& d : decoded) text += "[" + d + "] ";
    return text;
}

// A string or control sequence as a terminal sends it, made from the bytes:
// OSC, DCS, APC, PM or SOS ended by ST or BEL; CSI with parameters,
// intermediates and a final byte; ESC with intermediates and a final byte.
// Its introducer and ST in 7-bit form, raw 8-bit or 8-bit in UTF-8.
enum Form { sevenBit, rawEightBit, utf8EightBit };

std::string introducer(char c, Form form) {
    if (form == sevenBit) return std::string("\x1b") + c;
    std::string eightBit(1, static_cast<char>(c + 0x40));
    return form == rawEightBit ? eightBit : "\xc2" + eightBit;
}

std::string terminalSequence(const unsigned char* data, size_t size, Form form) {
    static const char introducers[] = {']', 'P', '_', '^', 'X'};
    unsigned kind = size > 0 ? data[0] % 7 : 0;
    if (kind == 6) form = sevenBit;  // no 8-bit form
    std::string sequence = kind < 5 ? introducer(introducers[kind], form) : kind == 5 ? introducer('[', form) : "\x1b";
    if (kind < 5) {
        for (size_t i = 1; i + 1 < size; ++i)
            if (data[i] != 0x1b && data[i] != 0x07 && data[i] != 0x9c) sequence += static_cast<char>(data[i]);
        unsigned ending = size > 1 ? data[size - 1] % 3 : 0;
        sequence += ending == 0 ? "\x07" : ending == 1 || form == sevenBit ? "\x1b\\" : form == rawEightBit ? "\x9c" : "\xc2\x9c";
        return sequence;
    }
    size_t start = sequence.size();
    for (size_t i = 1; i + 1 < size; ++i) {
        unsigned char c = data[i];
        if (kind == 5) sequence += static_cast<char>(0x20 + c % 0x20);  // parameters and intermediates
        if (kind == 6) sequence += static_cast<char>(0x20 + c % 0x10);  // intermediates
    }
    if (kind == 6 && sequence.size() == start) sequence += ' ';
    unsigned char last = size > 1 ? data[size - 1] : 0;
    sequence += static_cast<char>(kind == 5 ? 0x40 + last % 0x3F : 0x30 + last % 0x4F);
    return sequence;
}

bool isTableKey(const std::string& bytes) {
    for (size_t i = 0; i < builtInKeySequenceCount; ++i)
        if (bytes == builtInKeySequences[i].bytes) return true;
    return false;
}

// The sequence with a 7-bit introducer.
std::string sevenBitForm(const std::string& sequence, size_t introducer) {
    if (sequence[0] == '\x1b') return sequence;
    return std::string("\x1b") + static_cast<char>(sequence[introducer - 1] - 0x40) + sequence.substr(introducer);
}

// The form of a key with modifiers or a character's code: CSI, numbers and
// ';' alone, and a final byte of a key. Replies end otherwise or have a marker.
bool keyForm(const std::string& sequence, size_t introducer) {
    std::string seven = sevenBitForm(sequence, introducer);
    if (seven.size() < 3 || seven[1] != '[') return false;
    for (size_t i = 2; i + 1 < seven.size(); ++i)
        if (seven[i] != ';' && (seven[i] < '0' || seven[i] > '9')) return false;
    return std::strchr("ABCDEFGHPQSu~", seven.back()) != nullptr;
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
// sequence gives nothing, or one key (of the table, or with modifiers) or
// one mouse report that is the whole of it. Cut right after its introducer
// by a short pause while an answer is awaited, it is still the same.
void checkNoKeyFromSequence(const std::string& before, const std::string& sequence, size_t introducer) {
    std::string what = "\"" + shown(sequence.data(), sequence.size()) + "\"";
    Reader alone;
    arrive(alone, sequence, silence);
    const std::vector<std::string>& allowed = alone.decoded;
    bool asOne = allowed.size() == 1 && (isTableKey(sevenBitForm(sequence, introducer)) ||
                                         allowed[0].rfind("mouse", 0) == 0 || keyForm(sequence, introducer));
    if (!allowed.empty() && !asOne) fail("a key came out of a string or control sequence", what + " gave " + listed(allowed));
    for (size_t cut : cutsOf(sequence.size())) {
        for (bool awaited : {false, true}) {
            Reader reader(awaited);
            arrive(reader, before, silence);
            size_t ahead = reader.decoded.size();
            // A lone ESC, or the lead byte of an introducer in UTF-8, before a pause is a key.
            bool paused = cut >= introducer && cut < sequence.size();
            bool shortly = awaited && cut == 1 && introducer == 2 && sequence[0] == '\x1b';
            arrive(reader, sequence.substr(0, cut), shortly ? shortPause : paused ? pause : noPause);
            arrive(reader, sequence.substr(cut), silence);
            std::vector<std::string> got(reader.decoded.begin() + static_cast<long>(ahead), reader.decoded.end());
            if (paused ? !got.empty() : got != allowed)
                fail("a sequence arriving in two parts gave keys",
                     what + " cut at " + std::to_string(cut) + (paused ? " by a pause" : shortly ? " by a short pause" : "") +
                         (awaited ? " while an answer is awaited" : "") + " gave " + listed(got));
        }
    }
}

}  // namespace

[[noreturn]] void runtimeError(const char*, const Text&) { std::abort(); }
[[noreturn]] void runtimeError(const char*) { std::abort(); }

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
    Form form = static_cast<Form>(size > 1 ? data[1] % 3 : 0);
    std::string sequence = terminalSequence(data + split, size - split, form);
    checkNoKeyFromSequence(before, sequence, sequence[0] == '\x1b' || form == utf8EightBit ? 2 : 1);
    return 0;
}
