// The item reader over real files, and its agreement with the writer.
#include <string>
#include <vector>

#include "machine.h"
#include "platform/platform.h"
#include "storage/items.h"

namespace {

struct ReadCase {
    const char* what;
    std::string bytes;
    int count;
    std::vector<std::string> items;  // empty: the reading fails
};

std::string show(const std::string& bytes) {
    std::string shown;
    for (unsigned char c : bytes) {
        if (c >= 32 && c < 127) shown += static_cast<char>(c);
        else shown += "\\x" + std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15];
    }
    return shown;
}

// The items read, or nothing when the reading raised a run-time error.
std::vector<std::string> readBack(const std::string& bytes, int count) {
    writeFile("items.dat", bytes);
    std::vector<std::string> items;
    try {
        openRead(Text("items.dat"), 1);
        std::vector<Text> read(count);
        readItems(count, read.data());
        closeFile(1);
        for (const Text& item : read) items.emplace_back(item.bytes ? item.bytes : "", item.length);
    } catch (const ProgramEnd&) {
        closeAll();
    } catch (const ScriptEnd&) {
        closeAll();
    }
    return items;
}

std::vector<std::string> numbered(const char* prefix, int count) {
    std::vector<std::string> items;
    for (int i = 1; i <= count; ++i) items.push_back(prefix + std::to_string(i));
    return items;
}

std::string linesOf(const std::vector<std::string>& items, const char* end) {
    std::string bytes;
    for (const std::string& item : items) bytes += item + end;
    return bytes;
}

class ItemReader : public Machine {};

TEST_F(ItemReader, ReadsEveryFormOfTheItemSyntax) {
    const std::vector<std::string> eighteen = numbered("item", 18);
    std::string oneLine;
    for (int i = 0; i < 18; ++i) oneLine += (i ? " , " : "  ") + eighteen[i];
    const ReadCase cases[] = {
        {"unquoted lines, CR LF", linesOf(eighteen, "\r\n"), 18, eighteen},
        {"unquoted on one line, spaces around commas", oneLine + "\r\n", 18, eighteen},
        {"spaces at the ends of lines are cut", "  a b  \r\n c \r\n", 2, {"a b", "c"}},
        {"a quoted item keeps its spaces", "\"  a, b  \"\r\nnext\r\n", 2, {"  a, b  ", "next"}},
        {"quoted items keep tabs, CR and LF", "\"a\tb\r\nc\",d", 2, {"a\tb\r\nc", "d"}},
        {"leading tabs are cut, trailing tabs kept", "\t a\t,b", 2, {"a\t", "b"}},
        {"LF-only lines run together and fail", linesOf(eighteen, "\n"), 18, {}},
        {"LF-only lines are one item with the LFs dropped", "ab\ncd\n", 1, {"abcd"}},
        {"a CR right after a dropped LF is dropped too", "ab\n\rcd\r\ne", 2, {"abcd", "e"}},
        {"quoted, then more before the comma", "\"ab\"cd,ef", 3, {"ab", "cd", "ef"}},
        {"a quote in the middle of an unquoted item", "ab\"cd,e", 2, {"ab\"cd", "e"}},
        {"a quote after dropped line feeds quotes the rest", "\n\"ab\"c,d", 2, {"ab", "d"}},
        {"a tab before a quote: the value is inside the quotes", "\t\"a b\" x,y", 2, {"a b", "y"}},
        {"spaces after the closing quote are skipped", "\"a\"   ,\"b\"  \r\n\"c\"", 3, {"a", "b", "c"}},
        {"Ctrl-Z ends the data mid-line", "a,b\x1A,c,d", 3, {}},
        {"Ctrl-Z ends an item", "a,b\x1A" "c", 2, {"a", "b"}},
        {"Ctrl-Z inside quotes ends the data", "\"ab\x1A" "cd\",e", 2, {}},
        {"NUL bytes are dropped", std::string("a\0b,\"c\0d\"", 9), 2, {"ab", "cd"}},
        {"empty lines are empty items", "\r\n\r\nx\r\n", 3, {"", "", "x"}},
        {"two commas give an empty item", "a,,b", 3, {"a", "", "b"}},
        {"an empty quoted item", "\"\",x", 2, {"", "x"}},
        {"no final CR LF", linesOf(numbered("i", 17), "\r\n") + "last", 18,
         [] { auto v = numbered("i", 17); v.push_back("last"); return v; }()},
        {"surplus items are not read", linesOf(numbered("i", 20), "\r\n"), 18, numbered("i", 18)},
        {"too few items fail", linesOf(numbered("i", 17), "\r\n"), 18, {}},
        {"an empty file fails", "", 1, {}},
        {"only spaces fail", "    ", 1, {}},
        {"an unclosed quote ends at the end of the file", "a,\"bc", 2, {"a", "bc"}},
        {"a trailing comma then the end has no further item", "a,", 2, {}},
        {"a quoted item at the end ends by the end of data", "x,\"y\"", 2, {"x", "y"}},
        {"CR alone ends an unquoted item", "a\rb\r", 2, {"a", "b"}},
    };
    for (const ReadCase& c : cases) {
        std::vector<std::string> got = readBack(c.bytes, c.count);
        EXPECT_EQ(got, c.items) << c.what << ": \"" << show(c.bytes) << "\"";
    }
}

TEST_F(ItemReader, FolderSettingsItemsComeFromFourLines) {
    EXPECT_EQ(readBack("base/\r\n  Games  \r\n\"  Work \"\r\n\r\nfifth line\r\n", 4),
              (std::vector<std::string>{"base/", "Games", "  Work ", ""}));
}

TEST_F(ItemReader, WhatTheWriterWritesReadsBackUnchanged) {
    const std::vector<std::string> items = {"", " lead", "trail ", "a,b,c", "\ttab\t", "line\r\nbreak",
                                            "C:\\GAMES\\START.BAT", std::string(3000, 'x'), "\xC3\xA9t\xC3\xA9",
                                            "'apostrophe'", "\x01\x1B[31m", "end"};
    std::vector<Text> texts;
    for (const std::string& item : items) texts.emplace_back(item.data(), item.size());
    openWrite(Text("round.dat"), 1);
    writeItems(texts.data(), static_cast<int>(texts.size()));
    closeFile(1);
    std::string expected;
    for (size_t i = 0; i < items.size(); ++i) expected += (i ? ",\"" : "\"") + items[i] + "\"";
    EXPECT_EQ(readFile("round.dat"), expected + "\r\n");
    EXPECT_EQ(readBack(readFile("round.dat"), static_cast<int>(items.size())), items);
}

TEST_F(ItemReader, BytesTheLineCannotHoldAreMadeStorable) {
    const std::string typed[] = {std::string("say \"hi\"", 8), std::string("a\0b", 3), "x\x1Ay", "\"\"\""};
    const std::string stored[] = {"say 'hi'", "ab", "xy", "'''"};
    std::vector<Text> texts;
    for (const std::string& t : typed) texts.emplace_back(t.data(), t.size());
    openWrite(Text("odd.dat"), 1);
    writeItems(texts.data(), 4);
    closeFile(1);
    EXPECT_EQ(readBack(readFile("odd.dat"), 4), std::vector<std::string>(std::begin(stored), std::end(stored)));
}

}  // namespace
