// The item reader over arbitrary bytes, and the writer against the reader:
// one input is checked as a file to read and as the items of a save.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "storage/items.h"

namespace {

struct ReadFailed {};

// The single file slot, in memory.
const unsigned char* slotData = nullptr;
size_t slotSize = 0;
size_t slotAt = 0;
bool slotGaveCtrlZ = false;
bool slotReadAfterCtrlZ = false;
std::string written;

const unsigned char* checkedInput = nullptr;
size_t checkedSize = 0;

std::string shown(const std::string& bytes) {
    std::string text;
    for (unsigned char c : bytes) {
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
    std::fprintf(stderr, "item check failed: %s\n  %s\n  input: \"%s\"\n", what, detail.c_str(),
                 shown(std::string(reinterpret_cast<const char*>(checkedInput), checkedSize)).c_str());
    std::abort();
}

std::string asString(const Text& text) { return std::string(text.bytes ? text.bytes : "", text.length); }

Text asText(const std::string& s) { return Text(s.data(), s.size()); }

// The items read from the bytes, or false when the reading raised a run-time error.
bool readFrom(const std::string& bytes, int count, std::vector<std::string>& items) {
    slotData = reinterpret_cast<const unsigned char*>(bytes.data());
    slotSize = bytes.size();
    slotAt = 0;
    slotGaveCtrlZ = slotReadAfterCtrlZ = false;
    std::vector<Text> read(static_cast<size_t>(count));
    bool ok = true;
    try {
        readItems(count, read.data());
    } catch (const ReadFailed&) {
        ok = false;
    }
    if (slotReadAfterCtrlZ) fail("the reader went on after a Ctrl-Z", "");
    items.clear();
    for (const Text& item : read) items.push_back(asString(item));
    return ok;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i ? "\" \"" : "\"") + shown(items[i]);
    return text + "\"";
}

bool holdsUnstorable(const std::string& item) {
    return item.find_first_of(std::string("\"\0\x1A", 3)) != std::string::npos;
}

void checkReader(const std::string& bytes) {
    std::vector<std::string> four, eighteen;
    bool gotFour = readFrom(bytes, 4, four);
    bool gotEighteen = readFrom(bytes, 18, eighteen);
    if (gotEighteen && !gotFour) fail("18 items read but not 4", joined(eighteen));
    if (gotEighteen && std::vector<std::string>(eighteen.begin(), eighteen.begin() + 4) != four)
        fail("the first 4 of 18 items differ from 4 items read", joined(four) + " / " + joined(eighteen));
    size_t total = 0;
    for (const std::vector<std::string>* items : {&four, &eighteen}) {
        for (const std::string& item : *items) {
            if (item.find('\0') != std::string::npos) fail("an item holds a NUL", shown(item));
            if (item.find('\x1A') != std::string::npos) fail("an item holds a Ctrl-Z", shown(item));
        }
    }
    for (const std::string& item : eighteen) total += item.size();
    if (total > bytes.size()) fail("the items hold more bytes than the file", joined(eighteen));
}

// Pieces of the input between 0xFF bytes, as many as asked; missing ones empty.
std::vector<std::string> piecesOf(const std::string& bytes, size_t count) {
    std::vector<std::string> pieces(count);
    size_t piece = 0;
    for (char c : bytes) {
        if (c == '\xFF') {
            if (++piece == count) break;
        } else {
            pieces[piece] += c;
        }
    }
    return pieces;
}

void checkWriterAgainstReader(const std::vector<std::string>& items, const std::string& trailer) {
    std::vector<Text> texts;
    std::vector<std::string> stored;
    std::string line;
    for (const std::string& item : items) {
        texts.push_back(asText(item));
        std::string form = asString(storableItem(texts.back()));
        if (holdsUnstorable(form)) fail("a storable item holds a quote, NUL or Ctrl-Z", shown(form));
        if (asString(storableItem(asText(form))) != form) fail("storableItem changes a storable item", shown(form));
        if (!holdsUnstorable(item) && form != item) fail("storableItem changes an item the line can hold", shown(item));
        stored.push_back(form);
        line += (line.empty() ? "\"" : ",\"") + form + "\"";
    }
    line += "\r\n";
    written.clear();
    writeItems(texts.data(), static_cast<int>(texts.size()));
    if (written != line) fail("the written line is not the quoted items and CR LF", shown(written));
    std::vector<std::string> back;
    if (!readFrom(written, static_cast<int>(items.size()), back) || back != stored)
        fail("the written line reads back differently", joined(stored) + " read as " + joined(back));
    if (!readFrom(written + trailer, static_cast<int>(items.size()), back) || back != stored)
        fail("bytes after the written line change its items", joined(stored) + " read as " + joined(back));
}

}  // namespace

// A block of a few bytes at most, so that items run across blocks.
size_t readFileBlock(char* into, size_t most) {
    if (slotGaveCtrlZ) slotReadAfterCtrlZ = true;
    size_t count = slotSize - slotAt < most ? slotSize - slotAt : most;
    if (count > 3) count = 3;
    for (size_t i = 0; i < count; ++i) {
        into[i] = static_cast<char>(slotData[slotAt + i]);
        if (into[i] == 0x1A) slotGaveCtrlZ = true;
    }
    slotAt += count;
    return count;
}

void writeFileBytes(const char* data, size_t count) { written.append(data, count); }

[[noreturn]] void runtimeError(const char*, const Text&) { throw ReadFailed{}; }
[[noreturn]] void runtimeError(const char*) { throw ReadFailed{}; }
const Text& fileInSlot() {
    static const Text name("items.dat");
    return name;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    checkedInput = data;
    checkedSize = size;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    checkReader(bytes);
    for (size_t count : {4, 18}) {
        std::vector<std::string> items = piecesOf(bytes, count);
        checkWriterAgainstReader(items, bytes);
        items[0] = bytes;  // every byte value, 0xFF included, in one item
        checkWriterAgainstReader(items, bytes);
    }
    return 0;
}
